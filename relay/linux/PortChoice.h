#pragma once

#include "relay/PortOutput.h"

#include <memory>
#include <optional>
#include <string>

class SystemCalls;

// The ppdev device of the parallel port the kernel lists at `address` ("/dev/parport0"), if any.
std::optional<std::string> FindParportDevice(SystemCalls& system, std::uint16_t address);

// Opens the relay port at `address`: through the kernel's driver where the kernel lists a
// parallel port there, by direct I/O only where it lists none. Raises an Exception when the
// chosen way is refused; there is never a silent second try by the other way.
std::unique_ptr<PortOutput> OpenRelayPort(SystemCalls& system, std::uint16_t address);
