#pragma once

#include <cstdint>
#include <string>

// An I/O address as the operator reads it in the messages: "0x378".
std::string HexAddress(std::uint16_t address);

// The system's error `error` in the operator's words, with its symbolic name: "Permiso denegado
// (EACCES)" for an errno value on Linux. Each platform's backend folder defines it for its codes.
std::string SystemErrorText(int error);

// Raises the Exception for a failed port operation: what failed, the system's reason (when
// `error` is not 0) and what the operator can do.
[[noreturn]] void ThrowPortError(const std::string& whatFailed, int error, const std::string& remedy);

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
extern const char* const RelaysUnknown;
extern const char* const CheckPort;
} // namespace remedy
