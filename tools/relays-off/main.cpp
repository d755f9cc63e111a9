// relays-off: switches every relay off once, through the kernel's parallel-port driver. The
// device manager starts it when the port at 0x378 appears, so that what the BIOS or the driver's
// own probe left on the data lines does not keep a relay energised until the console starts.

#include "RelaysOff.h"

#include "relay/SystemCalls.h"

#include <cstdio>

int main()
{
    const RelaysOffResult result = SwitchRelaysOff(LinuxSystemCalls());
    if (result.status != 0)
        std::fprintf(stderr, "control-grua relays-off: %s\n", result.message.c_str());
    return result.status;
}
