#include "RelaysOff.h"

#include "relay/PortChoice.h"
#include "relay/PpdevPort.h"
#include "relay/Unit2.h"
#include "toolkit/Exception.h"

RelaysOffResult SwitchRelaysOff(SystemCalls& system)
{
    const auto device = FindParportDevice(system, RelayPortAddress);
    if (!device) {
        return {1, "El núcleo no muestra ningún puerto paralelo en 0x378: no se han apagado los relés. "
                   "Cargue los módulos del puerto (sudo modprobe parport_pc ppdev) y vuelva a intentarlo."};
    }
    try {
        PpdevPort port(system, RelayPortAddress, *device);
        port.Write(RelayPortAddress, 0);
    } catch (const Exception& error) {
        return {1, "No se han apagado los relés: " + error.Message()};
    }
    return {};
}
