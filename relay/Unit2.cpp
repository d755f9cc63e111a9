#include "relay/Unit2.h"

#include "relay/PortSeam.h"
#include "relay/SafetyNet.h"
#include "relay/SystemPort.h"

#include <memory>

namespace {

PortOutput* replacement = nullptr;

// The port the program holds: opened by the first write and kept until the process ends; a
// failed opening is tried afresh by the next write. The safety net knows the port for exactly
// as long as it is held.
class HeldPort {
public:
    ~HeldPort()
    {
        safety_net::Disarm();
    }

    PortOutput& Get(std::uint16_t address)
    {
        if (!port_) {
            port_ = OpenSystemRelayPort(address);
            safety_net::Arm(port_->EmergencyRoute());
        }
        return *port_;
    }

private:
    std::unique_ptr<PortOutput> port_;
};

} // namespace

void WritePort(std::uint16_t port, std::uint16_t value)
{
    if (replacement) {
        replacement->Write(port, value);
        return;
    }
    // Constructed before the net's exit hook is registered, so the hook runs first at exit.
    static HeldPort held;
    PortOutput& output = held.Get(port);
    const auto pattern = static_cast<RelayPattern>(value & 0xFF);
    safety_net::BeforeWrite(pattern);
    output.Write(port, value);
    safety_net::AfterWrite(pattern);
}

ScopedRelayPortReplacement::ScopedRelayPortReplacement(PortOutput& port) : previous_(replacement)
{
    replacement = &port;
}

ScopedRelayPortReplacement::~ScopedRelayPortReplacement()
{
    replacement = previous_;
}
