#pragma once

#include <QRect>

#include <functional>

// The toolkit's rule for placing its message box beside a window (toolkit/BoxPlacement.h), in
// Qt's rectangles: outer ones, frame included; `heightFor` gives the box's outer height at an
// outer width.
QRect PlaceBeside(const QRect& window, const QRect& screen, int minWidth,
                  const std::function<int(int width)>& heightFor, bool belowFirst = false);
