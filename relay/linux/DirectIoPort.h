#pragma once

#include "relay/DataRegisterCheck.h"
#include "relay/PortOutput.h"

class SystemCalls;

// The relay port by direct I/O, for systems whose kernel drives no parallel port at the relay
// address: the process is given the right to the data and status registers, and each write is
// one 16-bit output instruction (low byte to the data register, high byte to the read-only
// status register). Once the right is granted, the process can start no other process (the
// right would pass to it) and gives up every capability for good: the right stays, and nothing
// else that root could do remains with a program that reads outside input; a process that ran as
// root leaves uid 0 as well. A write counts only when the data register, read back, holds its
// byte; and as no kernel driver guards the port, the register must still hold the console's last
// byte before each write, and the kernel must still list no parallel port at all.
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
    DataRegisterWatch register_;
};
