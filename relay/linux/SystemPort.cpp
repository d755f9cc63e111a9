#include "relay/SystemPort.h"

#include "relay/linux/PortChoice.h"
#include "relay/linux/SystemCalls.h"

std::unique_ptr<PortOutput> OpenSystemRelayPort(std::uint16_t address)
{
    return OpenRelayPort(LinuxSystemCalls(), address);
}
