#pragma once

#include <cstdint>

// How old an input event is when its turn comes, from its time stamp on the window system's
// clock and the time now on the program's. The two clocks run at the same pace from different
// origins; the event that has arrived fastest so far gives the difference of the origins, so an
// age is never overstated (at most understated by that event's own delay).
class InputClock {
public:
    // The age in milliseconds of an event stamped `eventMs` at `nowMs`; both clocks may wrap.
    std::uint32_t AgeOf(std::uint32_t eventMs, std::uint32_t nowMs);

private:
    bool known_ = false;
    std::uint32_t offset_ = 0;
};

// A click of a button that starts something (a motion) is not run when its event is older than
// this: the machine must not start moving seconds after the operator's hand left the button.
inline constexpr std::uint32_t kLateClickMs = 1000;
