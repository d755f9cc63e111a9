#pragma once

class QWidget;

// Watches the X server from a thread of its own, on a connection of its own, so that neither a
// hung event loop nor a frozen server can keep it from seeing: a round trip at least twice a
// second, each answer told to `answered` (a plain function, called on that thread). When the
// server says that `window` no longer exists (another program destroyed it), the window is
// closed on the user-interface thread, as the operator's close would. Only on the xcb platform;
// on any other, nothing.
void WatchDisplay(QWidget* window, void (*answered)());

// Ends the watch: the window is going with the program.
void StopWatchingDisplay();
