// relays-off: switches every relay off once, through the kernel's parallel-port driver. The
// device manager starts it for each parallel port that appears, naming the port (parportN); it
// acts only on the one at the configured relay address, so that what the BIOS or the driver's
// own probe left on the data lines does not keep a relay energised until the console starts.
//
//   relays-off [--port ADDRESS] [parportN]

#include "RelaysOff.h"

#include "relay/PortSetting.h"
#include "relay/linux/SystemCalls.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::vector<std::string> operands;
    std::uint16_t address = 0;
    try {
        address = ConfigurePortAddress(argc, argv, &operands);
        if (operands.size() > 1)
            throw SettingError("Sobran argumentos: relays-off admite como mucho el nombre de un puerto (parportN).");
    } catch (const SettingError& error) {
        std::fprintf(stderr, "control-grua relays-off: %s\n", error.Message().c_str());
        return kBadSettingStatus;
    }
    const std::optional<std::string> added = operands.empty() ? std::nullopt : std::optional(operands.front());
    // A name the kernel would not give is nobody's port: nothing is opened for it.
    if (added && (added->rfind("parport", 0) != 0 || added->find('/') != std::string::npos))
        return 0;
    const RelaysOffResult result = SwitchRelaysOff(LinuxSystemCalls(), address, added);
    if (result.status != 0)
        std::fprintf(stderr, "control-grua relays-off: %s\n", result.message.c_str());
    return result.status;
}
