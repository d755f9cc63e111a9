#pragma once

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
