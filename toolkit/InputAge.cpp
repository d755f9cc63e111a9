#include "toolkit/InputAge.h"

std::uint32_t InputClock::AgeOf(std::uint32_t eventMs, std::uint32_t nowMs)
{
    const std::uint32_t offset = nowMs - eventMs;
    // Fresher than any event before: its delay is the smallest known, taken as none.
    if (!known_ || static_cast<std::int32_t>(offset - offset_) < 0) {
        known_ = true;
        offset_ = offset;
        return 0;
    }
    return offset - offset_;
}
