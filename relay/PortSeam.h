#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class PortOutput;

// For tests: while an instance lives, WritePort writes to the given port instead of opening the
// system's. The program never creates one.
class ScopedRelayPortReplacement {
public:
    explicit ScopedRelayPortReplacement(PortOutput& replacement);
    ~ScopedRelayPortReplacement();
    ScopedRelayPortReplacement(const ScopedRelayPortReplacement&) = delete;
    ScopedRelayPortReplacement& operator=(const ScopedRelayPortReplacement&) = delete;

private:
    PortOutput* previous_;
};

// For tests of the safety net: while an instance lives, WritePort's keeper opens the port with
// `open` instead of the system's, so that every write still passes through the keeper and the
// safety net, and the net learns the opened port's emergency route. The program never creates one.
class ScopedSystemPortOpener {
public:
    using Opener = std::function<std::unique_ptr<PortOutput>(std::uint16_t address)>;
    explicit ScopedSystemPortOpener(Opener open);
    ~ScopedSystemPortOpener();
    ScopedSystemPortOpener(const ScopedSystemPortOpener&) = delete;
    ScopedSystemPortOpener& operator=(const ScopedSystemPortOpener&) = delete;

private:
    Opener previous_;
};
