#include "relay/win32/PortClaim.h"
#include "relay/RelayUser.h"

#include "relay/PortErrors.h"

#include <windows.h>

#include <string>

namespace {

// A named mutex whose mere existence is the claim: the name is the same for every program built
// on the relay output, and "Global\" makes it one for the whole PC, across the sessions of
// several users. Nobody waits on it; its handle is simply never closed.
HANDLE claim = nullptr;

std::string ClaimName(std::uint16_t address)
{
    return "Global\\ControlGrua.RelayPort." + HexAddress(address);
}

} // namespace

void ClaimRelayPortForLife(std::uint16_t address)
{
    if (claim)
        return;
    const std::string name = ClaimName(address);
    const std::wstring wide(name.begin(), name.end()); // ASCII
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    const DWORD error = GetLastError(); // ERROR_ALREADY_EXISTS also with a handle
    // Another user's claim is one this user may not even open: refused as well.
    if (mutex && error != ERROR_ALREADY_EXISTS) {
        claim = mutex;
        return;
    }
    if (mutex)
        CloseHandle(mutex);
    const std::string call = "CreateMutex " + name;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        // The program that holds the claim knows what it wrote, and its own stops work.
        PortRefusal refusal{"el puerto paralelo " + HexAddress(address) +
                                " lo tiene otro programa, quizá otra consola abierta en este PC",
                            remedy::CloseOtherProgram, call, int(error)};
        refusal.safety = safety::UseTheHoldersStops;
        ThrowPortError(refusal);
    }
    ThrowPortError({"Windows no ha dejado reservar el puerto paralelo " + HexAddress(address) + " para " + std::string(TheRelayUser().called),
                    remedy::CheckPort, call, int(error)});
}
