#pragma once

#include "toolkit/Exception.h"

#include <cstdint>
#include <string>

// An I/O address as the operator reads it in the messages: "0x378".
std::string HexAddress(std::uint16_t address);

// The system's error `error` in the operator's words, with its symbolic name: "Permiso denegado
// (EACCES)" for an errno value on Linux. Each platform's backend folder defines it for its codes.
std::string SystemErrorText(int error);

// What a refused port operation tells the operator, in three parts: what did not happen and why,
// in plain words; what to do (the remedy, and what to do while the relays' state is unknown);
// and last, on a line of its own, the technical detail for whoever maintains the PC (the call,
// the device, the system's error text and name).
struct PortRefusal {
    std::string reason; // "el puerto paralelo 0x378 no responde"
    std::string remedy; // one or more sentences
    std::string call{}; // "PPWDATA 0x33 en /dev/parport0"
    int error = 0;      // errno, or 0 when the system gave none
};

std::string PortErrorMessage(const PortRefusal& refusal);

// Raised when the port has gone from the system (the device was removed, or stopped answering
// for good): whoever keeps the port gives it up, and the next write opens it afresh.
class PortGoneError : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] void ThrowPortError(const PortRefusal& refusal);
[[noreturn]] void ThrowPortGone(const PortRefusal& refusal);

// Raises the Exception for a write to an address other than the relay port, which the backends
// have no right to.
[[noreturn]] void ThrowNotTheRelayPort(std::uint16_t port, const std::string& relayPort);

// The remedies the operator can act on, shared by the backends.
namespace remedy {
extern const char* const JoinGroupLp;
extern const char* const LoadPpdev;
extern const char* const FreeFromOtherDriver;
extern const char* const UnloadLp;
extern const char* const CloseOtherProgram;
extern const char* const CheckCable;
extern const char* const CheckPort;
extern const char* const NextPressReopens;
} // namespace remedy
