#include "toolkit/WindowPlacement.h"

#include <algorithm>

namespace {

// The start of a span of `length` that lies within [low, high) where it fits, moved as little as
// possible from `wanted`; at `low` where it does not fit.
int Within(int wanted, int length, int low, int high)
{
    return std::max(low, std::min(wanted, high - length));
}

} // namespace

ScreenRect PlaceOnWorkArea(const ScreenRect& window, const ScreenRect& workArea)
{
    ScreenRect placed = window;
    placed.left = Within(window.left, window.width, workArea.left, workArea.Right());
    placed.top = Within(window.top, window.height, workArea.top, workArea.Bottom());
    return placed;
}
