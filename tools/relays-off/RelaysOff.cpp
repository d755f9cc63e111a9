#include "RelaysOff.h"

#include "relay/PortErrors.h"
#include "relay/linux/PortChoice.h"
#include "relay/linux/PpdevPort.h"
#include "toolkit/Exception.h"

namespace {

// What did not happen, said once, whatever the port's own refusal says.
const char* const kNotDone = "No se han podido apagar los relés al detectar el puerto: ";

// The message for a refusal: what did not happen and why, what to do now (the machine's power
// comes after this, as at every start), the remedy and the detail; no order follows.
std::string Told(ErrorParts parts, const std::string& reason)
{
    parts.outcome = kNotDone + reason + ".";
    parts.safety = parts.safetyAtStart.empty() ? parts.safety : parts.safetyAtStart;
    parts.whileRunning.clear();
    return MessageWhileRunning(parts);
}

} // namespace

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
        return {1, Told({"", safety::AtStart,
                         "Pida al técnico que cargue los módulos del puerto (sudo modprobe parport_pc ppdev); "
                         "después, vuelva a intentarlo."},
                        "el núcleo no muestra ningún puerto paralelo en " + HexAddress(address))};
    }
    try {
        PpdevPort port(system, address, *device);
        port.Write(address, 0);
    } catch (const PortError& error) {
        return {1, Told(PortErrorParts(error.Refusal()), error.Refusal().reason)};
    } catch (const Exception& error) {
        return {1, kNotDone + error.Message()};
    }
    return {};
}
