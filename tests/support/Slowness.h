#pragma once
// How much slower than a developer's PC this run may be: the suite's TEST_SLOWNESS (a whole
// number, 2 in the sanitized build), by which every time allowance of the tests and the one pause
// that shows that nothing more happens are multiplied, here as in the end-to-end harness.

#include <cstdlib>

inline int TestSlowness()
{
    const char* text = std::getenv("TEST_SLOWNESS");
    const int slowness = text ? std::atoi(text) : 1;
    return slowness > 0 ? slowness : 1;
}

// The pause, in milliseconds, after which a test takes it that nothing more will follow.
inline int SettleMs()
{
    return 300 * TestSlowness();
}
