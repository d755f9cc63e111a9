#include "toolkit/win32/Native.h"
#include "toolkit/win32/Scale.h"

#include "toolkit/win32/Text.h"

#include <map>
#include <tuple>

// The system colours the layouts name are Windows's own: index nn of 0xFF0000nn is the
// GetSysColor index.
COLORREF ToColorRef(TColor color)
{
    if ((color & clSystemColor) == clSystemColor)
        return GetSysColor(int(color & 0xFF));
    return RGB(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TRGB ColorToRGB(TColor color)
{
    const COLORREF c = ToColorRef(color);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

HBRUSH BrushOf(TColor color)
{
    static std::map<COLORREF, HBRUSH> brushes;
    const COLORREF value = ToColorRef(color);
    HBRUSH& brush = brushes[value];
    if (!brush)
        brush = CreateSolidBrush(value);
    return brush;
}

HFONT FontOf(const TFont& font)
{
    static std::map<std::tuple<std::string, int>, HFONT> fonts;
    HFONT& handle = fonts[{font.name, font.height}];
    if (!handle)
        // A negative height is the character height in pixels, as the layouts give it; a
        // positive one is in points at the layouts' 96 pixels per inch.
        // Both scaled to the screen's pixels per inch.
        handle = CreateFontW(font.height > 0 ? -MulDiv(font.height, ScreenDpi(), 72) : -Scaled(-font.height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, Widen(font.name).c_str());
    return handle;
}
