#include "RelaysOff.h"

#include "relay/PortErrors.h"
#include "relay/linux/PortChoice.h"
#include "relay/linux/PpdevPort.h"
#include "toolkit/Exception.h"

RelaysOffResult SwitchRelaysOff(SystemCalls& system, std::uint16_t address, const std::optional<std::string>& added)
{
    std::optional<std::string> device;
    if (added) {
        // The device manager names every port it adds; the relays hang on one of them.
        if (!StillListedAt(system, "/dev/" + *added, address))
            return {};
        device = "/dev/" + *added;
    } else {
        device = FindParportDevice(system, address);
    }
    if (!device) {
        return {1, "El núcleo no muestra ningún puerto paralelo en " + HexAddress(address) +
                       ": no se han apagado los relés. Cargue los módulos del puerto (sudo modprobe parport_pc ppdev) "
                       "y vuelva a intentarlo."};
    }
    try {
        PpdevPort port(system, address, *device);
        port.Write(address, 0);
    } catch (const Exception& error) {
        return {1, "No se han apagado los relés: " + error.Message()};
    }
    return {};
}
