#pragma once

#include <windows.h>

#include <string>

// Tells `message` to screen readers, wherever the focus is, as Windows readers since XP speak for
// an object away from the focus: an alert (Active Accessibility's alert role and alert event) of
// a hidden child window of `form`, made at the first message, that takes no focus, no mouse and
// no place in the tab order and draws nothing. Told once the event at hand has been handled; each
// call is told once, in the order of the calls, but for a call whose turn comes while a message
// box is open: the box's own alert speaks then.
void TellScreenReaders(HWND form, const std::wstring& message);
