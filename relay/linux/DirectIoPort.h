#pragma once

#include "relay/PortOutput.h"

class SystemCalls;

// The relay port by direct I/O, for systems whose kernel drives no parallel port at the relay
// address: the process is given the right to the data and status registers, and each write is
// one 16-bit output instruction (low byte to the data register, high byte to the read-only
// status register). Once the right is granted, the process can start no other process (the
// right would pass to it) and gives up every capability for good: the right stays, and nothing
// else that root could do remains with a program that reads outside input.
class DirectIoPort final : public PortOutput {
public:
    DirectIoPort(SystemCalls& system, std::uint16_t address);
    ~DirectIoPort() override;

    void Write(std::uint16_t port, std::uint16_t value) override;
    std::string Device() const override { return "E/S directa (ioperm)"; }
    AllOffRoute EmergencyRoute() const override { return {-1, address_}; }

private:
    SystemCalls& system_;
    std::uint16_t address_;
};
