#pragma once

#include "relay/PortOutput.h"

#include <string>

class SystemCalls;

// The relay port through the kernel's parallel-port driver (ppdev): the device is opened,
// registered exclusively and claimed once, so no other driver or program can change the relays
// while the console runs; each write then sets the data register with one PPWDATA. An exclusive
// claim never waits: the kernel refuses it at once while anyone else is registered on the port.
class PpdevPort final : public PortOutput {
public:
    PpdevPort(SystemCalls& system, std::uint16_t address, std::string device);
    ~PpdevPort() override;

    void Write(std::uint16_t port, std::uint16_t value) override;
    std::string Device() const override { return device_ + " (ppdev)"; }
    AllOffRoute EmergencyRoute() const override { return {fd_, 0, nullptr, device_.c_str()}; }

private:
    SystemCalls& system_;
    std::uint16_t address_;
    std::string device_;
    int fd_ = -1;
    bool lastWriteFailedWithEio_ = false;
};
