#include "toolkit/Graphics.h"

#include "toolkit/qt/Native.h"

#include <QApplication>
#include <QPalette>

namespace {

// The system colours that layouts name, taken from the application's palette where the desktop
// has an equivalent. clAppWorkSpace (the background behind documents in a workspace window) has
// none on Linux desktops; it stands in as the neutral mid grey RGB 171,171,171 that the
// console's original platform uses by default, which reads as "off" beside the red of a lit lamp.
QColor SystemColor(TColor color)
{
    const QPalette palette = QApplication::palette();
    switch (color) {
    case clBtnFace:
        return palette.color(QPalette::Window);
    case clWindowText:
        return palette.color(QPalette::WindowText);
    case clWindow:
        return palette.color(QPalette::Base);
    case clAppWorkSpace:
        return QColor(171, 171, 171);
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

QColor ToQColor(TColor color)
{
    if ((color & clSystemColor) == clSystemColor)
        return SystemColor(color);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TRGB ColorToRGB(TColor color)
{
    const QColor c = ToQColor(color);
    return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
}
