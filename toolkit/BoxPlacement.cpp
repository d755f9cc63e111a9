#include "toolkit/BoxPlacement.h"

#include <algorithm>
#include <array>

namespace {

// The space between the window and the box, so that the two frames do not touch.
constexpr int kGap = 8;

enum class Side { Right, Below, Left, Above };

ScreenRect Between(int left, int top, int right, int bottom)
{
    return {left, top, right - left, bottom - top};
}

// The room on one side of the window, the whole screen wide or high along it; no room at all
// has a width or height of 0 or less.
ScreenRect RoomOn(Side side, const ScreenRect& window, const ScreenRect& screen)
{
    switch (side) {
    case Side::Right:
        return Between(window.Right() + kGap, screen.top, screen.Right(), screen.Bottom());
    case Side::Below:
        return Between(screen.left, window.Bottom() + kGap, screen.Right(), screen.Bottom());
    case Side::Left:
        return Between(screen.left, screen.top, window.left - kGap, screen.Bottom());
    case Side::Above:
        return Between(screen.left, screen.top, screen.Right(), window.top - kGap);
    }
    return {};
}

int Clamp(int wanted, int low, int high)
{
    return std::max(low, std::min(wanted, high));
}

// The box of `width` x `height` on `side`, next to the window and lined up with its edge as far
// as the room allows.
ScreenRect Beside(Side side, const ScreenRect& window, const ScreenRect& room, int width, int height)
{
    switch (side) {
    case Side::Right:
        return {room.left, Clamp(window.top, room.top, room.Bottom() - height), width, height};
    case Side::Left:
        return {room.Right() - width, Clamp(window.top, room.top, room.Bottom() - height), width, height};
    case Side::Below:
        return {Clamp(window.left, room.left, room.Right() - width), room.top, width, height};
    case Side::Above:
        return {Clamp(window.left, room.left, room.Right() - width), room.Bottom() - height, width, height};
    }
    return {};
}

ScreenRect MovedOnto(ScreenRect box, const ScreenRect& screen)
{
    box.left = std::max(screen.left, std::min(box.left, screen.Right() - box.width));
    box.top = std::max(screen.top, std::min(box.top, screen.Bottom() - box.height));
    return box;
}

long Overlap(const ScreenRect& a, const ScreenRect& b)
{
    const int width = std::min(a.Right(), b.Right()) - std::max(a.left, b.left);
    const int height = std::min(a.Bottom(), b.Bottom()) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? long(width) * height : 0;
}

} // namespace

ScreenRect PlaceBoxBeside(const ScreenRect& window, const ScreenRect& screen, int minWidth,
                          const std::function<int(int width)>& heightFor, bool belowFirst)
{
    const std::array sides = belowFirst ? std::array{Side::Below, Side::Right, Side::Left, Side::Above}
                                        : std::array{Side::Right, Side::Below, Side::Left, Side::Above};
    const int step = std::max(1, minWidth / 2);
    for (Side side : sides) {
        const ScreenRect room = RoomOn(side, window, screen);
        // From the narrowest box up: a wider one is lower, and may fit where a narrow one does not.
        for (int width = minWidth; width <= room.width; width = std::min(width + step, room.width)) {
            const int height = heightFor(width);
            if (height <= room.height)
                return Beside(side, window, room, width, height);
            if (width == room.width)
                break;
        }
    }
    // A screen too small for any of that: the box covers as little of the window as it can.
    const int width = std::min(screen.width, std::max(minWidth, screen.width / 2));
    const int height = std::min(screen.height, heightFor(width));
    ScreenRect best;
    long bestOverlap = -1;
    for (Side side : sides) {
        const ScreenRect box = MovedOnto(Beside(side, window, RoomOn(side, window, screen), width, height), screen);
        const long overlap = Overlap(box, window);
        if (bestOverlap < 0 || overlap < bestOverlap) {
            best = box;
            bestOverlap = overlap;
        }
    }
    return best;
}
