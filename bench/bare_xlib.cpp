// The floor of the machine: one Xlib window with one drawn button whose click writes the relay
// port. No toolkit, no fonts beyond the server's own; relays off before the window maps.

#include "BarePort.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kButtonX = 150, kButtonY = 80, kButtonW = 100, kButtonH = 40;

void PaintButton(Display* display, Window window, GC gc, bool pressed)
{
    const int screen = DefaultScreen(display);
    XSetForeground(display, gc, pressed ? 0x909090 : 0xeeeeee);
    XFillRectangle(display, window, gc, kButtonX, kButtonY, kButtonW, kButtonH);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XDrawRectangle(display, window, gc, kButtonX, kButtonY, kButtonW - 1, kButtonH - 1);
    XDrawString(display, window, gc, kButtonX + 30, kButtonY + 25, "Pulsar", 6);
}

void Paint(Display* display, Window window, GC gc, bool pressed)
{
    XSetForeground(display, gc, 0xd4d4d4);
    XFillRectangle(display, window, gc, 0, 0, 400, 200);
    PaintButton(display, window, gc, pressed);
}

bool Inside(int x, int y)
{
    return x >= kButtonX && x < kButtonX + kButtonW && y >= kButtonY && y < kButtonY + kButtonH;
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
    bool pressed = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                Paint(display, window, gc, pressed);
            break;
        case ButtonPress:
            pressed = Inside(event.xbutton.x, event.xbutton.y);
            if (pressed)
                PaintButton(display, window, gc, true);
            break;
        case ButtonRelease:
            if (pressed && Inside(event.xbutton.x, event.xbutton.y))
                BarePortWrite(byte ^= 0x23);
            if (pressed)
                PaintButton(display, window, gc, false);
            pressed = false;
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
