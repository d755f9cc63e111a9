#pragma once

// What assistive tools (a screen reader, through AT-SPI) are told of the toolkit's widgets beyond
// what Qt tells of them itself: the message box is an alert, a shape without a name of its own is
// drawing only, passed over, and a form's notification is named by its message. Installs itself
// once; called by every widget it concerns.
void InstallAccessibleInterfaces();
