// The floor of the machine: one Xlib window with two drawn buttons, one whose click writes the
// relay port on the release (a motion) and one that writes the all-off byte on the press, before
// it draws anything (a stop). No toolkit, no fonts beyond the server's own; relays off before the
// window maps.

#include "BarePort.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kButtonX = 150, kButtonY = 80, kButtonW = 100, kButtonH = 40;
constexpr int kStopY = 135; // the stop button, below the other

void PaintButton(Display* display, Window window, GC gc, int y, const char* caption, bool pressed)
{
    const int screen = DefaultScreen(display);
    XSetForeground(display, gc, pressed ? 0x909090 : 0xeeeeee);
    XFillRectangle(display, window, gc, kButtonX, y, kButtonW, kButtonH);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XDrawRectangle(display, window, gc, kButtonX, y, kButtonW - 1, kButtonH - 1);
    XDrawString(display, window, gc, kButtonX + 30, y + 25, caption, int(std::strlen(caption)));
}

void Paint(Display* display, Window window, GC gc, bool pressed, bool stopPressed)
{
    XSetForeground(display, gc, 0xd4d4d4);
    XFillRectangle(display, window, gc, 0, 0, 400, 200);
    PaintButton(display, window, gc, kButtonY, "Pulsar", pressed);
    PaintButton(display, window, gc, kStopY, "Parar", stopPressed);
}

bool Inside(int x, int y, int top)
{
    return x >= kButtonX && x < kButtonX + kButtonW && y >= top && y < top + kButtonH;
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // paints every pixel itself, as a Qt window does
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 400, 200, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(display, window, "bare-xlib");
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    GC gc = XCreateGC(display, window, 0, nullptr);
    BarePortOpen();
    BarePortWrite(0);
    XMapWindow(display, window);
    std::uint8_t byte = 0;
    bool pressed = false, stopPressed = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                Paint(display, window, gc, pressed, stopPressed);
            break;
        case ButtonPress:
            stopPressed = Inside(event.xbutton.x, event.xbutton.y, kStopY);
            if (stopPressed) {
                BarePortWrite(byte = 0);
                PaintButton(display, window, gc, kStopY, "Parar", true);
            }
            pressed = Inside(event.xbutton.x, event.xbutton.y, kButtonY);
            if (pressed)
                PaintButton(display, window, gc, kButtonY, "Pulsar", true);
            break;
        case ButtonRelease:
            if (pressed && Inside(event.xbutton.x, event.xbutton.y, kButtonY))
                BarePortWrite(byte ^= 0x23);
            if (pressed)
                PaintButton(display, window, gc, kButtonY, "Pulsar", false);
            if (stopPressed)
                PaintButton(display, window, gc, kStopY, "Parar", false);
            pressed = stopPressed = false;
            break;
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteWindow) {
                BarePortWrite(0);
                XCloseDisplay(display);
                return 0;
            }
            break;
        }
    }
}
