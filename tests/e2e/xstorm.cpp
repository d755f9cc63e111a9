// Clicks alternately at two points of the screen as fast as the X server takes them, as a broken
// touch screen or an injecting program does. Usage: xstorm COUNT X1 Y1 X2 Y2
// Each of the COUNT rounds clicks both points once.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: xstorm COUNT X1 Y1 X2 Y2\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xstorm: no display\n");
        return 1;
    }
    const int count = std::atoi(argv[1]);
    const int points[2][2] = {{std::atoi(argv[2]), std::atoi(argv[3])}, {std::atoi(argv[4]), std::atoi(argv[5])}};
    for (int i = 0; i < count; ++i)
        for (const auto& point : points) {
            XTestFakeMotionEvent(display, -1, point[0], point[1], CurrentTime);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
