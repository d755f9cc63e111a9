#include "relay/win32/DriverLibraryPort.h"
#include "relay/RelayUser.h"

#include "relay/PortErrors.h"
#include "relay/win32/WindowsRemedies.h"

namespace {

template <class Function>
Function Find(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

std::string PathOf(HMODULE library)
{
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(library, path, MAX_PATH);
    std::string narrow(std::size_t(length) * 3 + 1, '\0');
    narrow.resize(std::size_t(
        WideCharToMultiByte(CP_UTF8, 0, path, int(length), narrow.data(), int(narrow.size()), nullptr, nullptr)));
    return narrow;
}

// The open library's writes, for the crash handler, which has no object to ask.
std::uint16_t emergencyAddress = 0;
void(__stdcall* emergencyOut32)(short, short) = nullptr;
void(__stdcall* emergencyWriteUshort)(unsigned short, unsigned short) = nullptr;

void WriteZeroThroughLibrary()
{
    if (emergencyWriteUshort)
        emergencyWriteUshort(emergencyAddress, 0);
    else if (emergencyOut32)
        emergencyOut32(static_cast<short>(emergencyAddress), 0);
}

// Whether the process runs with the Administrators group in its token: with UAC, only when it
// was started "as administrator".
bool RunsAsAdministrator()
{
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

} // namespace

DriverLibraryPort::DriverLibraryPort(HMODULE library, std::uint16_t address) : library_(library), address_(address)
{
    // Out32 is the library's original interface, in every version since the first (which has
    // only Inp32 beside it); a DLL of that name without it is some other library.
    out32_ = Find<Out32Function>(library_, "Out32");
    inp32_ = Find<Inp32Function>(library_, "Inp32");
    if (!out32_ || !inp32_) {
        const std::string path = PathOf(library_);
        FreeLibrary(library_);
        ThrowPortError({std::string("la biblioteca ") + kDriverLibrary +
                            " que se ha encontrado no es la del controlador de puertos que " + std::string(TheRelayUser().called) + " necesita",
                        remedy::InstallDriverLibrary(),
                        std::string("GetProcAddress ") + (out32_ ? "Inp32" : "Out32") + " en " + path,
                        ERROR_PROC_NOT_FOUND});
    }
    // Later versions say whether their driver is open; the first ones cannot tell.
    using IsOpenFunction = int(__stdcall*)();
    if (const auto isOpen = Find<IsOpenFunction>(library_, "IsInpOutDriverOpen"); isOpen && !isOpen()) {
        const std::string path = PathOf(library_);
        FreeLibrary(library_);
        // An administrator's run has already had its chance to install the driver: then Windows
        // itself refused it, and running as administrator once more will not help.
        const bool administrator = RunsAsAdministrator();
        ThrowPortError({std::string("el controlador de la biblioteca ") + kDriverLibrary +
                            (administrator ? " no se ha podido abrir, aunque " + std::string(TheRelayUser().called) + " se ejecuta como administrador"
                                           : " no está instalado todavía"),
                        administrator ? remedy::DriverRefusedByWindows()
                                      : remedy::RunOnceAsAdministrator() + " " +
                                            remedy::IfAdministratorDidNotHelp(),
                        "IsInpOutDriverOpen en " + path + " responde 0" +
                            (administrator ? ", con derechos de administrador" : "")});
    }
    // The 16-bit operation where the library offers one; otherwise the data register takes the
    // low byte alone, and the high byte, always 0, would only have reached the status register.
    writeUshort_ = Find<WriteUshortFunction>(library_, "DlPortWritePortUshort");
    // The byte read where the library offers it; Inp32 reads a word's worth on some versions.
    readUchar_ = Find<ReadUcharFunction>(library_, "DlPortReadPortUchar");
    emergencyAddress = address_;
    emergencyOut32 = out32_;
    emergencyWriteUshort = writeUshort_;
}

AllOffRoute DriverLibraryPort::EmergencyRoute() const
{
    AllOffRoute route;
    route.writeZero = WriteZeroThroughLibrary;
    return route;
}

DriverLibraryPort::~DriverLibraryPort()
{
    // The data register keeps its value: the relays stay as last written.
    emergencyOut32 = nullptr;
    emergencyWriteUshort = nullptr;
    FreeLibrary(library_);
}

std::uint8_t DriverLibraryPort::ReadRegister() const
{
    if (readUchar_)
        return readUchar_(address_);
    return static_cast<std::uint8_t>(inp32_(static_cast<short>(address_)) & 0xFF);
}

void DriverLibraryPort::Write(std::uint16_t port, std::uint16_t value)
{
    if (port != address_)
        ThrowNotTheRelayPort(port, HexAddress(address_));
    const auto data = static_cast<std::uint8_t>(value & 0xFF);
    const std::string read = std::string(ReadName()) + " " + HexAddress(address_);
    // Nobody else may have written the port since; a stop goes out all the same, as it can only
    // switch relays off.
    if (data != 0)
        if (auto refusal = register_.BeforeWrite(address_, ReadRegister(), data, read)) {
            register_.Forget();
            ThrowPortError(*refusal);
        }
    if (writeUshort_)
        writeUshort_(port, value);
    else
        out32_(static_cast<short>(port), static_cast<short>(value & 0xFF));
    if (auto refusal = register_.AfterWrite(address_, ReadRegister(), data, read))
        ThrowPortError(*refusal);
}
