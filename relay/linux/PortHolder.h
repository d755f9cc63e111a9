#pragma once

#include <string>
#include <vector>

class SystemCalls;

// The drivers and programs registered on the parallel port of `device` ("/dev/parport0"), by the
// names the kernel lists under /proc/sys/dev/parport/parportN/devices/: "lp" for the printer
// driver, "ppdev0" for a program that has the port through ppdev. Empty when the kernel lists
// none or the listing cannot be read.
std::vector<std::string> PortHolders(SystemCalls& system, const std::string& device);

// Who has the port, in the operator's words: "el controlador de impresora del núcleo (lp)".
// Empty when `holders` is.
std::string DescribeHolders(const std::vector<std::string>& holders);

// What the operator can do to free the port from `holders`: unload the printer driver or the
// other kernel driver, by name, close the other program.
std::string FreeFromHoldersRemedy(const std::vector<std::string>& holders);

// Whether a program has the port through ppdev among `holders`: another console, most likely,
// which knows what it wrote and whose own stops work.
bool HeldByProgram(const std::vector<std::string>& holders);
