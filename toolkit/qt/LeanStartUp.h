#pragma once

// What Qt would load at start that the console never uses, kept from loading: every library
// loaded is time before the window shows, and memory for as long as it runs.

// Before the application object: no input method (the window takes no text; its keys are the
// buttons' Space, Return and the stop key, which reach it without one).
void LeanBeforeQtStarts();

// Once the application object has loaded its platform: no more plugins are looked for, so that no
// image-format plugin is loaded to read an image (the toolkit reads its bitmaps itself); and no
// session bus unless assistive tools are to be served.
void LeanAfterQtStarted();
