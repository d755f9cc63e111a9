#pragma once

#include <functional>

// A rectangle on the screen, in pixels: its left and top edges and its size. Right() and
// Bottom() are the first column and row past it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Where the toolkit's message box stands beside its window so that it covers none of it: to the
// right, else below, else to the left, else above, wholly on the screen, and lined up with the
// window's edge as far as the room allows. The box may be made wider than `minWidth` (up to the
// room there is) so that it fits in a low strip, such as the one below a window on a small
// screen. Where it fits nowhere, it goes where it covers the least of the window. All rectangles
// are outer ones, frame included; `screen` is the part windows may use (without a taskbar);
// `heightFor` gives the box's outer height at an outer width. The same on every platform.
// `belowFirst`: for a window not shown (a program refused as it starts), whose place another
// program's window may already take up beside it: below is tried first. The console and the
// wiring check lay out their windows so that each one's strip below is clear of the other.
ScreenRect PlaceBoxBeside(const ScreenRect& window, const ScreenRect& screen, int minWidth,
                          const std::function<int(int width)>& heightFor, bool belowFirst = false);
