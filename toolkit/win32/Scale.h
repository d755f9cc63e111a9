#pragma once

// The layouts are made at 96 pixels per inch. Every position, size, font height, pen width and
// glyph the toolkit takes from a layout is multiplied by the screen's pixels per inch over 96, so
// that the window keeps its proportions and stays sharp at any setting; at 96 nothing changes.
// The system tells the real value only to a program that says in its manifest that it scales
// itself (dpiAware); to any other it says 96 and stretches its windows, blurred.
int ScreenDpi();
// Layout pixels to screen pixels, and back.
int Scaled(int layoutPixels);
int Unscaled(int screenPixels);
