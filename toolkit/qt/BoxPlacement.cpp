#include "toolkit/qt/BoxPlacement.h"

#include <algorithm>
#include <array>

namespace {

// The space between the window and the box, so that the two frames do not touch.
constexpr int kGap = 8;

enum class Side { Right, Below, Left, Above };

// The room on one side of the window, the whole screen wide or high along it.
QRect RoomOn(Side side, const QRect& window, const QRect& screen)
{
    switch (side) {
    case Side::Right:
        return QRect(QPoint(window.right() + 1 + kGap, screen.top()), screen.bottomRight());
    case Side::Below:
        return QRect(QPoint(screen.left(), window.bottom() + 1 + kGap), screen.bottomRight());
    case Side::Left:
        return QRect(screen.topLeft(), QPoint(window.left() - 1 - kGap, screen.bottom()));
    case Side::Above:
        return QRect(screen.topLeft(), QPoint(screen.right(), window.top() - 1 - kGap));
    }
    return {};
}

// The box of `size` on `side`, next to the window and lined up with its edge as far as the
// room allows.
QRect Beside(Side side, const QRect& window, const QRect& room, QSize size)
{
    auto clamp = [](int wanted, int low, int high) { return std::max(low, std::min(wanted, high)); };
    QPoint at;
    switch (side) {
    case Side::Right:
        at = {room.left(), clamp(window.top(), room.top(), room.bottom() + 1 - size.height())};
        break;
    case Side::Left:
        at = {room.right() + 1 - size.width(), clamp(window.top(), room.top(), room.bottom() + 1 - size.height())};
        break;
    case Side::Below:
        at = {clamp(window.left(), room.left(), room.right() + 1 - size.width()), room.top()};
        break;
    case Side::Above:
        at = {clamp(window.left(), room.left(), room.right() + 1 - size.width()), room.bottom() + 1 - size.height()};
        break;
    }
    return QRect(at, size);
}

QRect MovedOnto(QRect box, const QRect& screen)
{
    box.moveLeft(std::max(screen.left(), std::min(box.left(), screen.right() + 1 - box.width())));
    box.moveTop(std::max(screen.top(), std::min(box.top(), screen.bottom() + 1 - box.height())));
    return box;
}

int Overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : common.width() * common.height();
}

} // namespace

QRect PlaceBeside(const QRect& window, const QRect& screen, int minWidth,
                  const std::function<int(int width)>& heightFor)
{
    constexpr std::array sides{Side::Right, Side::Below, Side::Left, Side::Above};
    for (Side side : sides) {
        const QRect room = RoomOn(side, window, screen);
        // From the narrowest box up: a wider one is lower, and may fit where a narrow one does not.
        for (int width = minWidth; width <= room.width(); width = std::min(width + minWidth / 2, room.width())) {
            const QSize size(width, heightFor(width));
            if (size.height() <= room.height())
                return Beside(side, window, room, size);
            if (width == room.width())
                break;
        }
    }
    // A screen too small for any of that: the box covers as little of the window as it can.
    const int width = std::min(screen.width(), std::max(minWidth, screen.width() / 2));
    const QSize size(width, std::min(screen.height(), heightFor(width)));
    QRect best;
    for (Side side : sides) {
        const QRect room = RoomOn(side, window, screen);
        const QRect box = MovedOnto(Beside(side, window, room, size), screen);
        if (best.isNull() || Overlap(box, window) < Overlap(best, window))
            best = box;
    }
    return best;
}
