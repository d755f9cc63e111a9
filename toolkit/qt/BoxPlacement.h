#pragma once

#include <QRect>

#include <functional>

// Where a message box stands beside a window so that it covers none of it: to the right, else
// below, else to the left, else above, wholly on the screen. The box may be made wider than
// `minWidth` (up to the room there is) so that it fits in a low strip, such as the one below a
// window on a small screen. Where it fits nowhere, it goes where it covers the least of the
// window. All rectangles are outer ones, frame included; `heightFor` gives the box's outer
// height at an outer width.
QRect PlaceBeside(const QRect& window, const QRect& screen, int minWidth,
                  const std::function<int(int width)>& heightFor);
