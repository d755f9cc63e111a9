#pragma once

#include "relay/DataRegisterCheck.h"
#include "relay/PortOutput.h"

#include <string>

class SystemCalls;

// The relay port through the kernel's parallel-port driver (ppdev): the device is opened,
// registered exclusively and claimed once, so no other driver or program can change the relays
// while the console runs; each write then sets the data register with one PPWDATA. An exclusive
// claim never waits: the kernel refuses it at once while anyone else is registered on the port.
// A write counts only when the port is still the one opened (the kernel still lists the device
// at the address: an unbound port takes every write without a word) and the data register,
// read back with PPRDATA, holds its byte.
class PpdevPort final : public PortOutput {
public:
    PpdevPort(SystemCalls& system, std::uint16_t address, std::string device);
    ~PpdevPort() override;

    void Write(std::uint16_t port, std::uint16_t value) override;
    std::string Device() const override { return device_ + " (ppdev)"; }
    AllOffRoute EmergencyRoute() const override { return {fd_, 0, nullptr, device_.c_str()}; }

private:
    // Whether a failed write means the device has gone: at once (the kernel says so), or when it
    // fails again right after one that failed (a port that answers nothing twice is no longer
    // there), or never (a fault of the call itself).
    enum class Gone { Now, IfRepeated, Never };
    // Raises the refusal of a write that did not take; when the device has gone, the refusal
    // that makes whoever keeps the port give it up.
    [[noreturn]] void FailedWrite(PortRefusal refusal, Gone gone);
    // The data register, or the refusal of the write of `data` when it cannot be read.
    std::uint8_t ReadRegister(std::uint8_t data);

    SystemCalls& system_;
    std::uint16_t address_;
    std::string device_;
    int fd_ = -1;
    bool lastWriteFailed_ = false;
    DataRegisterWatch register_;
};
