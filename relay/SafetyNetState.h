#pragma once

// What every platform's safety net shares: whether the relays may be on, kept by the writes,
// and what the operator is told when an ending cannot switch them off. For the nets only.

#include <atomic>

namespace safety_net::detail {

// Lock-free: a crash handler may read it at any instruction.
extern std::atomic<bool> mayBeOn;

extern const char* const kNotOffAtExit;

} // namespace safety_net::detail
