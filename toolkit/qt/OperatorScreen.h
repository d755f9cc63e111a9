#pragma once

#include <memory>
#include <string>

class QApplication;

// The console's window must stand on the operator's own screen. A platform chosen through the
// environment that draws nowhere (offscreen, minimal) or serves the window to the network (vnc
// and the like) would leave the machine running with nobody seeing its lamps, so it is refused
// before anything is opened; so is a display that is missing or cannot be reached, with a
// message the operator can act on instead of the window system's abort.
//
// Raises an Exception for a refused platform or a missing display; ends the process with
// status 1 and a message when the display cannot be reached.
// `program` prefixes the message on the terminal; `called` names the program within the
// operator's sentences ("la consola").
std::unique_ptr<QApplication> OpenOnOperatorScreen(int& argc, char** argv, const std::string& program,
                                                   const std::string& called);
