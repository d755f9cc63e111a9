#pragma once

// Watches every key that reaches the program for the stop key (Pause), whatever widget has the
// focus, and hands each press to the form of the window it came to (a message box's to the form
// it stands beside). Installs itself once per application; called for every form.
void WatchStopKey();
