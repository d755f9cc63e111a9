#pragma once

#include <cstdint>

// The least a program can do to drive the relay port: find the ppdev node at 0x378, claim it
// exclusively and write the data lines. The bare benchmark programs use it so that their port
// work is the console's, without the console's error handling. Ends the process on a failure.
void BarePortOpen();
void BarePortWrite(std::uint8_t byte);
