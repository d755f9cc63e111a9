#include "relay/Unit2.h"

#include "relay/PortErrors.h"
#include "relay/PortKeeper.h"
#include "relay/PortSeam.h"
#include "relay/SafetyNet.h"
#include "relay/SystemPort.h"

namespace {

PortOutput* replacement = nullptr;

// The safety net knows the port for exactly as long as it is held.
void TellTheSafetyNet(const PortOutput* held)
{
    if (held)
        safety_net::Arm(held->EmergencyRoute());
    else
        safety_net::Disarm();
}

void Write(std::uint16_t port, std::uint16_t value)
{
    if (replacement) {
        replacement->Write(port, value);
        return;
    }
    // Constructed before the net's exit hook is registered, so the hook runs first at exit.
    static PortKeeper kept([port] { return OpenSystemRelayPort(port); }, TellTheSafetyNet);
    kept.Port();
    const auto pattern = static_cast<RelayPattern>(value & 0xFF);
    safety_net::BeforeWrite(pattern);
    kept.Write(port, value);
    safety_net::AfterWrite(pattern);
}

} // namespace

void WritePort(std::uint16_t port, std::uint16_t value)
{
    try {
        Write(port, value);
    } catch (const PortError& refused) {
        // A refusal met while opening the port cannot know which order it stopped: this one.
        if (refused.Refusal().pattern)
            throw;
        refused.RaiseFor(static_cast<RelayPattern>(value & 0xFF));
    }
}

ScopedRelayPortReplacement::ScopedRelayPortReplacement(PortOutput& port) : previous_(replacement)
{
    replacement = &port;
}

ScopedRelayPortReplacement::~ScopedRelayPortReplacement()
{
    replacement = previous_;
}
