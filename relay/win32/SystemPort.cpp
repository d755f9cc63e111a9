#include "relay/SystemPort.h"

#include "relay/PortErrors.h"
#include "relay/win32/DirectOutPort.h"
#include "relay/win32/DriverLibraryPort.h"
#include "relay/win32/PortClaim.h"
#include "relay/win32/WindowsRemedies.h"

#include <windows.h>

namespace {

// A missing or broken DLL must come back as an error code, never as a system dialog.
HMODULE LoadQuietly(const wchar_t* name, DWORD& error)
{
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryW(name);
    error = library ? 0 : GetLastError();
    SetErrorMode(previous);
    return library;
}

} // namespace

std::unique_ptr<PortOutput> OpenSystemRelayPort(std::uint16_t address)
{
    // Before anything reaches the port: a second program must not change the relays under
    // the first one's lamps.
    ClaimRelayPortForLife(address);
    DWORD error = 0;
    if (HMODULE library = LoadQuietly(L"inpout32.dll", error))
        return std::make_unique<DriverLibraryPort>(library, address);
    // Without the library the port can be written only where the system lets the program reach
    // it (the Windows 9x family did); elsewhere the first write says what is missing.
    if (error == ERROR_MOD_NOT_FOUND)
        return std::make_unique<DirectOutPort>(address);
    ThrowPortError({std::string("la biblioteca del controlador de puertos ") + kDriverLibrary + " no se puede cargar",
                    remedy::InstallDriverLibrary(), std::string("LoadLibrary ") + kDriverLibrary, int(error)});
}
