/*
 * Converts between layout and screen pixels from one cached screen resolution; MulDiv rounds to
 * nearest, so at 120 dpi 5 becomes 6, and 6 becomes 5 again.
 */
#include "toolkit/win32/Scale.h"

#include <windows.h>

int ScreenDpi()
{
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int perInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ReleaseDC(nullptr, screen);
        return perInch > 0 ? perInch : 96;
    }();
    return dpi;
}

int Scaled(int layoutPixels)
{
    return MulDiv(layoutPixels, ScreenDpi(), 96);
}

int Unscaled(int screenPixels)
{
    return MulDiv(screenPixels, 96, ScreenDpi());
}
