#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts `command` on the simulated board: with the testbed's preload, without the right to
// raw port I/O (so a program that missed the simulated port can never reach a real one), and
// ended by the kernel if the board goes away first. Returns the child's pid; throws
// std::runtime_error when it cannot start.
pid_t StartOnBoard(const std::vector<std::string>& command);

// "exit N" or "signal N" for a wait status.
std::string DescribeEnd(int waitStatus);
int ExitCodeOf(int waitStatus);
