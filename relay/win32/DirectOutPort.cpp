#include "relay/win32/DirectOutPort.h"

#include "relay/PortErrors.h"
#include "relay/win32/WindowsRemedies.h"

#include <windows.h>

#if !defined(__i386__)
#error "The direct output instruction is written for 32-bit x86."
#endif

// The address of the output instruction, a label in OutWord below.
extern "C" char relayOutInstruction[];

namespace {

volatile LONG faultCode = 0;

// The output instruction is "out dx, ax" (66 EF). A fault at it is recorded and the instruction
// skipped; a fault anywhere else is none of this handler's business.
LONG CALLBACK OnOutputFault(EXCEPTION_POINTERS* fault)
{
    if (fault->ExceptionRecord->ExceptionAddress != relayOutInstruction)
        return EXCEPTION_CONTINUE_SEARCH;
    faultCode = LONG(fault->ExceptionRecord->ExceptionCode);
    fault->ContextRecord->Eip += 2;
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
}
