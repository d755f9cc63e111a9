#pragma once

#include <array>
#include <string>
#include <sys/types.h>
#include <vector>

// Called first thing in relaysim: notes which of the standard descriptors (input, output,
// errors) it was given, and holds each missing one on /dev/null, so that nothing relaysim
// opens takes its number. Throws std::runtime_error when it cannot.
std::array<bool, 3> KeepStandardDescriptors();

// Starts `command` on the simulated board: with the testbed's preload, without the right to
// raw port I/O (so a program that missed the simulated port can never reach a real one), and
// ended by the kernel if the board goes away first. Otherwise it starts as from a desktop:
// every signal at its default action, none blocked, and only the standard descriptors that
// relaysim was given open, except what `inherited` says. Returns the child's pid; throws
// std::runtime_error when it cannot start.
// What the program inherits from its parent besides: which standard descriptors are open, and
// the signals a parent left blocked or ignored (relaysim's --block and --ignore), as a shell or
// service manager may.
struct Inheritance {
    std::array<bool, 3> standardOpen{true, true, true};
    std::vector<int> blocked;
    std::vector<int> ignored;
};
pid_t StartOnBoard(const std::vector<std::string>& command, const Inheritance& inherited);

// The number of a signal named as "TERM", "SIGTERM", "RTMIN+2" or "15"; 0 for none.
int SignalNamed(const std::string& name);

// "exit N" or "signal N" for a wait status.
std::string DescribeEnd(int waitStatus);
int ExitCodeOf(int waitStatus);
