#pragma once

// What every platform's safety net shares: whether the relays may be on, kept by the writes,
// and what an exit does about them. For the nets only.

#include <atomic>

namespace safety_net::detail {

// Lock-free: a crash handler may read it at any instruction.
extern std::atomic<bool> mayBeOn;

// The exit hook of every net: while the relays may be on and a port is held, puts 0 on it with
// `writeZero`, or tells the operator on the terminal that it could not.
void SwitchOffAtExit(bool portHeld, bool (*writeZero)());

} // namespace safety_net::detail
