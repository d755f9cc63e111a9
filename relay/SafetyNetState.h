#pragma once

// What every platform's safety net shares: whether the relays may be on, kept by the writes,
// who may still write, and what an exit does about them. For the nets only.

#include <atomic>

namespace safety_net::detail {

// Lock-free: a crash handler may read it at any instruction.
extern std::atomic<bool> mayBeOn;

// Each platform's net: a pause of a few milliseconds that is safe inside a signal handler.
void PauseBriefly();

// Called by the net just before it writes its 0: waits, at most `pauses` times PauseBriefly,
// for a write of the program under way on another thread to finish (one under way on the
// calling thread, which the crash has interrupted, is not waited for), and from then on lets no
// write of the program begin. Safe inside a signal handler.
void TakeOverFromWriters(int pauses);

// The exit hook of every net: while the relays may be on and the port is held or can be opened
// afresh, puts 0 on it with `writeZero`, or tells the operator on the terminal that it could not.
void SwitchOffAtExit(bool portReachable, bool (*writeZero)());

// What did not happen when the net's 0 did not reach the port: at an exit, and in a crash.
extern const char* const kNotSwitchedOffAtExit;
extern const char* const kNotSwitchedOffInCrash;

// Each platform's net: tells the terminal, in the order of every message, `outcome` and then
// what to do now, as the boxes say it for a stop that did not reach the port. Only calls that
// are safe inside a crash handler.
void TellRelaysMayBeOn(const char* outcome);

} // namespace safety_net::detail
