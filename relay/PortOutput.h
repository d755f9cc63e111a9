#pragma once

#include "relay/SafetyNet.h"

#include <cstdint>
#include <string>

// An open relay port. Callers never learn which backend they hold; the destructor gives the
// port back to the system.
class PortOutput {
public:
    virtual ~PortOutput() = default;

    // One output operation of `value` to I/O address `port`; raises an Exception on failure.
    virtual void Write(std::uint16_t port, std::uint16_t value) = 0;

    // How the port is reached, for a record the technician files: the device, the driver.
    virtual std::string Device() const { return {}; }

    // How a crash handler can put 0 on this port; none where it cannot.
    virtual AllOffRoute EmergencyRoute() const { return {}; }
};
