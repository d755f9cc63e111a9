#pragma once

#include <string>

class SystemCalls;

// What switching the relays off came to: the exit status for the caller and, when it failed,
// the operator's message.
struct RelaysOffResult {
    int status = 0;
    std::string message;
};

// Writes 0 once to the parallel port the kernel lists at 0x378, through its ppdev device, and
// gives the port back. Never by direct I/O: this runs as root from the device manager, where
// an I/O write to an address with no port behind it would go to whatever sits there.
RelaysOffResult SwitchRelaysOff(SystemCalls& system);
