#pragma once

#include <xcb/xcb.h>

// The GUI application's connection to the X server; null where there is no application, or
// its platform is not X (an offscreen platform may answer as X with no connection).
xcb_connection_t* ApplicationXConnection();
