#pragma once

class QKeyEvent;

// Tells the keyboard's repeats of a held key from new presses. The X server sends each repeat as
// a release and a press with one time stamp; Qt flags the press by looking for it behind the
// release in its queue, which under load it may not have read yet. The equal time stamps tell a
// repeat all the same. Watches every key that reaches the program; installs itself once per
// application, after any filter that takes keys for itself, so that it sees their releases too.
void WatchKeyRepeats();
bool IsKeyRepeat(const QKeyEvent& press);
