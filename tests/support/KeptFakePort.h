#pragma once

#include "FakeSystemCalls.h"
#include "relay/PortKeeper.h"
#include "relay/PortOutput.h"
#include "relay/Unit2.h"
#include "relay/linux/PortChoice.h"

// The system's relay port as WritePort keeps it, on a scripted system: opened by the first write
// (ppdev where the system lists a port at 0x378, direct I/O otherwise), given up when it goes.
// Put behind the test seam, every refusal reaches the operator as the console's own would.
class KeptFakePort : public PortOutput {
public:
    explicit KeptFakePort(FakeSystemCalls& system)
        : kept_([&system] { return OpenRelayPort(system, RelayPortAddress); })
    {
    }

    void Write(std::uint16_t port, std::uint16_t value) override { kept_.Write(port, value); }

private:
    PortKeeper kept_;
};
