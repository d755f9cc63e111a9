#pragma once

#include "toolkit/Backend.h"

#include <windows.h>

#include <string>

// The toolkit's standard error display on Windows: one box at a time, beside the window the
// error belongs to so that none of that window is covered, titled with its caption. While it is
// open the window stays usable and keeps the keyboard, so a key meant for the window cannot
// dismiss the box by accident; the box goes with its button ("Aceptar"), Enter or Esc in it, or
// its close button.
namespace error_box {

// Shows `message` beside `window`, which owns the box (a window not shown yet owns it too, and
// it then stands in the screen's middle). A box already open takes the new message and comes to
// the front, without the keyboard.
void Show(HWND window, const std::wstring& title, const std::wstring& message);

// Shows `message` as the last word before the console ends, and returns once the operator has
// dismissed it (or the system asks the program to end). A window that is up stays usable
// meanwhile and keeps the keyboard: its stops must still work.
void ShowLast(HWND window, const std::wstring& title, const std::wstring& message);

// Gives the open box a new message, its title kept, with `icon`.
void Replace(const std::wstring& message, backend::BoxIcon icon = backend::BoxIcon::Error);

// The icon the open box shows.
backend::BoxIcon Icon();

// The box that is open, if any.
HWND Open();

// Closes the open box, as when its window goes.
void CloseOpen();

} // namespace error_box
