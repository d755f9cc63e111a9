#pragma once

#include "relay/PortOutput.h"

#include <cstdint>
#include <memory>

// Opens the relay port at `address` in the way this operating system allows; each platform's
// backend folder defines it. Raises an Exception when the system refuses the port.
std::unique_ptr<PortOutput> OpenSystemRelayPort(std::uint16_t address);
