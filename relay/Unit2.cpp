#include "relay/Unit2.h"

#include "relay/PortSeam.h"
#include "relay/SystemPort.h"

#include <memory>

namespace {

PortOutput* replacement = nullptr;

} // namespace

void WritePort(std::uint16_t port, std::uint16_t value)
{
    if (replacement) {
        replacement->Write(port, value);
        return;
    }
    // Opened by the first write and kept until the process ends; a failed opening is tried
    // afresh by the next write.
    static std::unique_ptr<PortOutput> opened;
    if (!opened)
        opened = OpenSystemRelayPort(port);
    opened->Write(port, value);
}

ScopedRelayPortReplacement::ScopedRelayPortReplacement(PortOutput& port) : previous_(replacement)
{
    replacement = &port;
}

ScopedRelayPortReplacement::~ScopedRelayPortReplacement()
{
    replacement = previous_;
}
