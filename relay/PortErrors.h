#pragma once

#include "toolkit/Exception.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An I/O address as the operator reads it in the messages: "0x378".
std::string HexAddress(std::uint16_t address);

// The system's error `error` in the operator's words, with its symbolic name: "Permiso denegado
// (EACCES)" for an errno value on Linux. Each platform's backend folder defines it for its codes.
std::string SystemErrorText(int error);

// A refused port operation as the backend sees it. The message built from it reads: what did not
// happen (the order that did not reach the port, and why, in plain words); what to do now for
// safety; the remedy; and last, on a line of its own, the technical detail for whoever maintains
// the PC (the call, the device, the system's error text and name).
struct PortRefusal {
    std::string reason; // "el puerto paralelo 0x378 no responde"
    std::string remedy; // one or more sentences, addressed to whoever can act
    std::string call{}; // "PPWDATA 0x33 en /dev/parport0"
    int error = 0;      // errno, or 0 when the system gave none
    std::string whileRunning{}; // holds only while the console goes on: "once the port is back…"
    std::optional<std::uint8_t> pattern{}; // the byte that did not reach the port, where known
    // What to do now for safety, where the refusal knows better than the moment does (another
    // program of ours holds the port and knows what it wrote); empty: the moment's own advice.
    std::string safety{};
};

// The parts of the message for `refusal`.
ErrorParts PortErrorParts(const PortRefusal& refusal);

// The console's own error for a refused port operation. The write that met it names the byte
// that did not reach the port, if the backend could not (a refusal while opening the port).
class PortError : public Exception {
public:
    explicit PortError(const PortRefusal& refusal);
    const PortRefusal& Refusal() const { return refusal_; }
    // Raises this error again, of its own class, for the write of `pattern`.
    [[noreturn]] virtual void RaiseFor(std::uint8_t pattern) const;

private:
    PortRefusal refusal_;
};

// Raised when the port has gone from the system (the device was removed, or stopped answering
// for good): whoever keeps the port gives it up, and the next write opens it afresh.
class PortGoneError : public PortError {
public:
    using PortError::PortError;
    [[noreturn]] void RaiseFor(std::uint8_t pattern) const override;
};

[[noreturn]] void ThrowPortError(const PortRefusal& refusal);
[[noreturn]] void ThrowPortGone(const PortRefusal& refusal);

// Raises the Exception for a write to an address other than the relay port, which the backends
// have no right to.
[[noreturn]] void ThrowNotTheRelayPort(std::uint16_t port, const std::string& relayPort);

// What to do now for safety, for each moment a write can fail in.
namespace safety {
// Before the program has opened: nothing it could order has run yet.
extern const char* const AtStart;
// A 0 (a PARO, or the all-off at close or at exit) that the port does not hold.
extern const char* const StopNotWritten;
// A motion, or any other byte, that the port does not hold: the one before may still run.
extern const char* const OrderNotWritten;
// Another of our programs holds the port: it knows what it wrote, and its own stops work.
extern const char* const UseTheHoldersStops;
} // namespace safety

// The remedies the operator can act on, shared by the backends.
namespace remedy {
// Naming the user the console runs as, where the system knows the name.
std::string JoinGroupLp(const std::string& user);
extern const char* const LoadPpdev;
extern const char* const FreeFromOtherDriver;
// Naming the kernel's drivers, as the port lists them ("plip0"), that hold the port.
std::string UnloadDrivers(const std::vector<std::string>& drivers);
extern const char* const UnloadLp;
extern const char* const CloseOtherProgram;
extern const char* const CheckCable;
extern const char* const CheckPort;
extern const char* const CheckCableAndCard;
extern const char* const WhenThePortIsBack;
} // namespace remedy

// The placeholder for the user's name where the system does not know it, as the documents write it.
inline constexpr const char* kUserPlaceholder = "USUARIO";
