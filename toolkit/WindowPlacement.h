#pragma once

#include "toolkit/BoxPlacement.h"

// Where a window stands on a screen: at its layout's position where all of it fits on the work
// area (the screen without the taskbar and panels), else moved only as far as needed, along
// each axis on its own, until it does; a window larger than the work area along an axis starts
// at the area's edge there, so that its title bar and its top-left controls stay reachable. Outer
// rectangles, frame included. The same for every form on every platform.
ScreenRect PlaceOnWorkArea(const ScreenRect& window, const ScreenRect& workArea);
