#include "relay/win32/DirectOutPort.h"

#include "relay/PortErrors.h"
#include "relay/win32/WindowsRemedies.h"

#include <windows.h>

#if !defined(__i386__)
#error "The direct output instruction is written for 32-bit x86."
#endif

// The addresses of the output and input instructions, labels in OutWord and InByte below.
extern "C" char relayOutInstruction[];
extern "C" char relayInInstruction[];

namespace {

volatile LONG faultCode = 0;

// The output instruction is "out dx, ax" (66 EF), the input one "in al, dx" (EC). A fault at
// either is recorded and the instruction skipped; a fault anywhere else is none of this
// handler's business.
LONG CALLBACK OnOutputFault(EXCEPTION_POINTERS* fault)
{
    const void* at = fault->ExceptionRecord->ExceptionAddress;
    if (at != relayOutInstruction && at != relayInInstruction)
        return EXCEPTION_CONTINUE_SEARCH;
    faultCode = LONG(fault->ExceptionRecord->ExceptionCode);
    fault->ContextRecord->Eip += at == relayOutInstruction ? 2 : 1;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// One 16-bit output; returns 0, or the code of the exception it raised.
__attribute__((noinline)) DWORD OutWord(std::uint16_t port, std::uint16_t value)
{
    faultCode = 0;
    PVOID handler = AddVectoredExceptionHandler(1, OnOutputFault);
    asm volatile(".globl _relayOutInstruction\n"
                 "_relayOutInstruction:\n\t"
                 "outw %%ax, %%dx"
                 :
                 : "a"(value), "d"(port)
                 : "memory");
    if (handler)
        RemoveVectoredExceptionHandler(handler);
    return DWORD(faultCode);
}

// One 8-bit input into `byte` (0xFF if it faulted); returns 0, or the code of the exception.
__attribute__((noinline)) DWORD InByte(std::uint16_t port, std::uint8_t& byte)
{
    faultCode = 0;
    PVOID handler = AddVectoredExceptionHandler(1, OnOutputFault);
    unsigned char value = 0xFF;
    asm volatile(".globl _relayInInstruction\n"
                 "_relayInInstruction:\n\t"
                 "inb %%dx, %%al"
                 : "+a"(value)
                 : "d"(port)
                 : "memory");
    if (handler)
        RemoveVectoredExceptionHandler(handler);
    byte = value;
    return DWORD(faultCode);
}

} // namespace

DirectOutPort::DirectOutPort(std::uint16_t address) : address_(address) {}

void DirectOutPort::Write(std::uint16_t port, std::uint16_t value)
{
    if (port != address_)
        ThrowNotTheRelayPort(port, HexAddress(address_));
    if (const DWORD fault = OutWord(port, value))
        ThrowPortError({std::string("falta la biblioteca del controlador de puertos ") + kDriverLibrary +
                            ", y sin ella Windows no deja escribir en el puerto paralelo " + HexAddress(port),
                        remedy::InstallDriverLibrary(), "out " + HexAddress(port) + " sin " + kDriverLibrary,
                        int(fault), "", std::uint8_t(value & 0xFF)});
    std::uint8_t held = 0xFF;
    const std::string read = "in " + HexAddress(port);
    if (const DWORD fault = InByte(port, held))
        ThrowPortError({"Windows no deja leer el puerto paralelo " + HexAddress(port) +
                            ", y sin leerlo la consola no sabe si el puerto tiene el byte",
                        remedy::InstallDriverLibrary(), read, int(fault), "", std::uint8_t(value & 0xFF)});
    if (auto refusal = register_.AfterWrite(port, held, std::uint8_t(value & 0xFF), read))
        ThrowPortError(*refusal);
}
