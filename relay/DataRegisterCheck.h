#pragma once

#include "relay/PortErrors.h"

#include <cstdint>
#include <optional>
#include <string>

// A write counts only when the data register holds its byte afterwards, and the console writes
// only over the byte it put there itself. Every backend reads the register back around each
// write and asks these two rules, so that no backend reports a write the port does not hold.
//
// What the register was last seen holding, between writes; unknown before the first write and
// after a write whose outcome the system did not tell.
class DataRegisterWatch {
public:
    // Before writing: the refusal when the register holds another byte than the one last seen
    // there, which means another program or driver has written the port meanwhile. `call` names
    // the read ("PPRDATA en /dev/parport0").
    std::optional<PortRefusal> BeforeWrite(std::uint16_t address, std::uint8_t held, std::uint8_t byte,
                                           const std::string& call) const;

    // After writing `byte`: the refusal when the register does not hold it, in the words of what
    // was seen (nothing answers at the address, or another byte). Either way the register is
    // remembered as seen now.
    std::optional<PortRefusal> AfterWrite(std::uint16_t address, std::uint8_t held, std::uint8_t byte,
                                          const std::string& call);

    // The register's contents are not known any more.
    void Forget() { seen_.reset(); }
    std::optional<std::uint8_t> Seen() const { return seen_; }

private:
    std::optional<std::uint8_t> seen_;
};

// A byte as the messages write it: "0x33".
std::string HexByte(std::uint8_t byte);
