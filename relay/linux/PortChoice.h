#pragma once

#include "relay/PortOutput.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SystemCalls;

// A parallel port the kernel lists under /proc/sys/dev/parport: its name ("parport0") and its
// base address, none where base-addr cannot be read.
struct ListedParport {
    std::string name;
    std::optional<unsigned long> base;
};

// Every parallel port the kernel lists now, in the order of their numbers.
std::vector<ListedParport> ListedParports(SystemCalls& system);

// The ppdev device of the parallel port the kernel lists at `address` ("/dev/parport0"), if any.
std::optional<std::string> FindParportDevice(SystemCalls& system, std::uint16_t address);

// Whether the kernel's listing of `device` ("/dev/parport0") still names `address`: a port that
// was unbound or removed is no longer listed, and one rebound comes back under another number.
bool StillListedAt(SystemCalls& system, const std::string& device, std::uint16_t address);

// The listed ports in the operator's words: "el puerto paralelo parport0 en 0x278".
std::string DescribeListed(const std::vector<ListedParport>& listed);

// Opens the relay port at `address`: through the kernel's driver where the kernel lists a
// parallel port there, by direct I/O only where it lists no parallel port at all. Where it lists
// ports elsewhere, the console refuses and names them. Raises an Exception when the chosen way
// is refused; there is never a silent second try by the other way.
std::unique_ptr<PortOutput> OpenRelayPort(SystemCalls& system, std::uint16_t address);
