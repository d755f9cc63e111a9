#pragma once

#include <cstdint>

// The least a program can do to drive the relay port: claim its ppdev node exclusively and
// write the data lines. The benchmark programs use it so that their port work is the console's,
// without the console's error handling. Each function ends the process on a failure.

// Opens /dev/parport0, where the simulated board and a PC's first port both stand.
void BarePortOpen();
// Opens the parportN whose base address is `address`, found as the console finds it.
void BarePortOpenAt(unsigned long address);
void BarePortWrite(std::uint8_t byte);
