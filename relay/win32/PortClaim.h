#pragma once

#include <cstdint>

// One program at a time on the relay port of this PC: the console, or any other program built on
// the relay output. The driver library lets every program write, so without this claim a second
// console's start-up all-off would stop the first one's motion while its lamp still shows it.
//
// Claims the port at `address` for the rest of the process's life, or raises the Exception that
// says another program holds it. Windows gives the claim back when the process ends in any way,
// a crash or taskkill /F included. Claiming again in the same process does nothing.
void ClaimRelayPortForLife(std::uint16_t address);
