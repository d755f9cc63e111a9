#pragma once

#include "relay/DataRegisterCheck.h"
#include "relay/PortOutput.h"

// The relay port by the output instruction itself, for Windows without the port driver library:
// the Windows 9x family allowed it, the NT family faults unless a driver has granted the port.
// The fault is caught around the one instruction and becomes a message about the missing
// library. Where the write goes through, the data register is read back with the input
// instruction: a write counts only when it holds the byte.
class DirectOutPort final : public PortOutput {
public:
    explicit DirectOutPort(std::uint16_t address);

    void Write(std::uint16_t port, std::uint16_t value) override;
    std::string Device() const override { return "E/S directa (out)"; }

private:
    std::uint16_t address_;
    DataRegisterWatch register_;
};
