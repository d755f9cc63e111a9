#include "relay/Unit2.h"

#include "relay/PortErrors.h"
#include "relay/PortKeeper.h"
#include "relay/PortSeam.h"
#include "relay/SafetyNet.h"
#include "relay/SystemPort.h"

namespace {

PortOutput* replacement = nullptr;
ScopedSystemPortOpener::Opener testOpener;

// The safety net knows the port for exactly as long as it is held.
void TellTheSafetyNet(const PortOutput* held)
{
    if (held)
        safety_net::Arm(held->EmergencyRoute());
    else
        safety_net::Disarm();
}

std::unique_ptr<PortOutput> OpenRelayPort(std::uint16_t port)
{
    return testOpener ? testOpener(port) : OpenSystemRelayPort(port);
}

// The one keeper of the relay port, made by the first write. Constructed before the net's exit
// hook is registered, so the hook runs first at exit.
PortKeeper* Keeper(std::uint16_t port)
{
    static PortKeeper kept([port] { return OpenRelayPort(port); }, TellTheSafetyNet);
    return &kept;
}

PortKeeper* madeKeeper = nullptr;

void Write(std::uint16_t port, std::uint16_t value)
{
    if (replacement) {
        replacement->Write(port, value);
        return;
    }
    PortKeeper& kept = *(madeKeeper = Keeper(port));
    kept.Port();
    safety_net::WriteInProgress write(static_cast<RelayPattern>(value & 0xFF));
    kept.Write(port, value);
    write.Written();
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

std::string RelayPortDevice()
{
    if (replacement)
        return replacement->Device();
    return madeKeeper && madeKeeper->IsOpen() ? madeKeeper->Port().Device() : std::string();
}

ScopedRelayPortReplacement::ScopedRelayPortReplacement(PortOutput& port) : previous_(replacement)
{
    replacement = &port;
}

ScopedRelayPortReplacement::~ScopedRelayPortReplacement()
{
    replacement = previous_;
}

ScopedSystemPortOpener::ScopedSystemPortOpener(Opener open) : previous_(std::move(testOpener))
{
    testOpener = std::move(open);
}

ScopedSystemPortOpener::~ScopedSystemPortOpener()
{
    testOpener = std::move(previous_);
}
