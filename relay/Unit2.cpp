#include "relay/Unit2.h"

#include "relay/PortErrors.h"
#include "relay/PortKeeper.h"
#include "relay/PortSeam.h"
#include "relay/PortSetting.h"
#include "relay/RelayUser.h"
#include "relay/SafetyNet.h"
#include "relay/SystemPort.h"
#include "toolkit/Exception.h"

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
// hook is registered, so the hook runs first at exit. Opened at the configured address: a write
// to any other is refused by the port itself.
PortKeeper* Keeper(std::uint16_t)
{
    static PortKeeper kept([] { return OpenRelayPort(ConfiguredPortAddress()); }, TellTheSafetyNet);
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
    if (write.Overtaken()) {
        // The watchdog put its 0 on the port while this motion was on its way, and the motion may
        // have landed after it: the 0 is made again, and the motion has not run.
        kept.Write(port, 0);
        write.Undone();
        throw Exception(ErrorParts{"No se ha puesto en marcha el movimiento: la escritura en el puerto paralelo ha "
                                   "tardado tanto que " + std::string(TheRelayUser().called) +
                                       " ha apagado los relés mientras tanto.",
                                   "", "Vuelva a pulsar el botón del movimiento que quiera."});
    }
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
