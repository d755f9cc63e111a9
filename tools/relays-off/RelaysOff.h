#pragma once

#include <cstdint>
#include <optional>
#include <string>

class SystemCalls;

// What switching the relays off came to: the exit status for the caller and, when it failed,
// the operator's message.
struct RelaysOffResult {
    int status = 0;
    std::string message;
};

// Writes 0 once to the parallel port the kernel lists at `address`, through its ppdev device, and
// gives the port back. With `added` (the kernel's name of a port that has just appeared,
// "parport1"), that port alone, and only if it is the one at `address`: any other port is not the
// relays' and is left alone, with status 0. Never by direct I/O: this runs as root from the
// device manager, where an I/O write to an address with no port behind it would go to whatever
// sits there.
RelaysOffResult SwitchRelaysOff(SystemCalls& system, std::uint16_t address,
                                const std::optional<std::string>& added = std::nullopt);
