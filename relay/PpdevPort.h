#pragma once

#include "relay/PortOutput.h"

#include <chrono>
#include <string>

class SystemCalls;

// The relay port through the kernel's parallel-port driver (ppdev): the device is opened,
// registered exclusively and claimed once, so no other driver or program can change the relays
// while the console runs; each write then sets the data register with one PPWDATA.
class PpdevPort final : public PortOutput {
public:
    // How long the claim may take before the port counts as held by someone else.
    static constexpr std::chrono::milliseconds kClaimTimeout{2000};

    PpdevPort(SystemCalls& system, std::uint16_t address, std::string device,
              std::chrono::milliseconds claimTimeout = kClaimTimeout);
    ~PpdevPort() override;

    void Write(std::uint16_t port, std::uint16_t value) override;
    AllOffRoute EmergencyRoute() const override { return {fd_, 0}; }

private:
    SystemCalls& system_;
    std::uint16_t address_;
    std::string device_;
    int fd_ = -1;
    bool lastWriteFailedWithEio_ = false;
};
