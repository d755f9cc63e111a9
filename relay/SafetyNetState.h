#pragma once

// What every platform's safety net shares: whether the relays may be on, kept by the writes,
// who may still write, and what an exit does about them. For the nets only.

#include <atomic>
#include <cstdint>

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

// Each platform's net: a clock in milliseconds that only goes forward (it may wrap), safe inside
// a signal handler.
std::uint32_t NowMs();

// The watchdog's side of the writers' gate. StopForStall lets no write of a motion begin from
// now on and waits, at most `pauses` times PauseBriefly, for a write under way to land;
// ResumeAfterStall lets motions be written again. StallCount counts the stops.
void StopForStall(int pauses);
void ResumeAfterStall();
unsigned StallCount();

// The whole process has been continued after a stop: the watchdog counts the time from now.
// Safe inside a signal handler.
void Continued();

// One look of the watchdog, made by each platform's watchdog thread every tenth of a second:
// writes 0 with `writeZero` (bounded) where the loop or the display has stalled while the relays
// may be on, or a request to end has not been answered in time. Returns the signal the process
// must now end by, or 0.
int WatchOnce(bool (*writeZero)());

// What did not happen when the net's 0 did not reach the port: at an exit, and in a crash.
extern const char* const kNotSwitchedOffAtExit;
extern const char* const kNotSwitchedOffInCrash;

// Each platform's net: tells the terminal, in the order of every message, `outcome` and then
// what to do now, as the boxes say it for a stop that did not reach the port. Only calls that
// are safe inside a crash handler.
void TellRelaysMayBeOn(const char* outcome);

} // namespace safety_net::detail
