/*
 * Wraps the toolkit's placement rule for Qt callers, converting rectangles on the way in and out.
 */
#include "toolkit/qt/BoxPlacement.h"

#include "toolkit/BoxPlacement.h"

namespace {

ScreenRect FromQt(const QRect& rect)
{
    // Sizes, not edges: QRect::right() is x + width - 1.
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

QRect PlaceBeside(const QRect& window, const QRect& screen, int minWidth,
                  const std::function<int(int width)>& heightFor, bool belowFirst)
{
    const ScreenRect box = PlaceBoxBeside(FromQt(window), FromQt(screen), minWidth, heightFor, belowFirst);
    return QRect(box.left, box.top, box.width, box.height);
}
