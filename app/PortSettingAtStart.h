#pragma once

// Reads the relay port's address from the setting file and the command line, before anything
// touches a port. On a bad setting or option, tells the operator (in a box where a screen is
// there, always on the terminal) and returns false: the program then ends with status 2.
bool ConfigurePortAtStart(int argc, char** argv);
