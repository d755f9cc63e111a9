#pragma once

#include <cstdint>
#include <string>

// The relay byte: bit n-1 energises relay RLn, wired to data line Dn-1 of the parallel port
// (connector pins 2 to 9). 0 de-energises every relay.
using RelayPattern = std::uint8_t;

// The data register of the parallel port that drives the relay board, where the plant has not
// set another (ConfiguredPortAddress, relay/PortSetting.h, is the address in use).
constexpr std::uint16_t RelayPortAddress = 0x378;

// Puts `value` on the port at I/O address `port` in one output operation: afterwards the data
// register holds its low byte and so each relay is energised exactly when its bit is set. Every
// call replaces the whole pattern. The write counts only when the register, read back, holds the
// byte; otherwise it is refused like a write the system refused. The first call opens the port
// at the configured address, which then stays open until the device goes away; the call after
// that opens it afresh. Raises an Exception when the system refuses the port or the write, or
// when `port` is not the configured address.
void WritePort(std::uint16_t port, std::uint16_t value);

// How the port that WritePort holds now is reached ("/dev/parport0", the driver library): for
// the wiring check's record. Empty while no port is open.
std::string RelayPortDevice();
