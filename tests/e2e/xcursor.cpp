// xcursor: prints a signature of the pointer's current cursor image ("WxH+X+Y HASH"), so that a
// test can tell whether two places show the same cursor. The X server composes the image from
// whatever the program set; no window manager is needed.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xcursor: cannot open the display\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "xcursor: no cursor image\n");
        XCloseDisplay(display);
        return 1;
    }
    // FNV-1a over the pixels: equal images, equal signatures.
    std::uint64_t hash = 1469598103934665603ULL;
    for (int i = 0; i < image->width * image->height; ++i) {
        hash ^= static_cast<std::uint32_t>(image->pixels[i]);
        hash *= 1099511628211ULL;
    }
    std::printf("%dx%d+%d+%d %016llx\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(hash));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
