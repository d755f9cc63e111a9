#include "relay/win32/DriverLibraryPort.h"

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

} // namespace

DriverLibraryPort::DriverLibraryPort(HMODULE library, std::uint16_t address) : library_(library), address_(address)
{
    using IsOpenFunction = int(__stdcall*)();
    out32_ = Find<Out32Function>(library_, "Out32");
    const auto isOpen = Find<IsOpenFunction>(library_, "IsInpOutDriverOpen");
    for (const auto& [name, found] : {std::pair{"Out32", out32_ != nullptr}, std::pair{"IsInpOutDriverOpen", isOpen != nullptr},
                                      std::pair{"Inp32", Find<void*>(library_, "Inp32") != nullptr}}) {
        if (!found) {
            const std::string path = PathOf(library_);
            FreeLibrary(library_);
            ThrowPortError({std::string("la biblioteca ") + kDriverLibrary +
                                " que se ha encontrado no es la del controlador de puertos que la consola necesita",
                            remedy::InstallDriverLibrary, std::string("GetProcAddress ") + name + " en " + path,
                            ERROR_PROC_NOT_FOUND});
        }
    }
    if (!isOpen()) {
        const std::string path = PathOf(library_);
        FreeLibrary(library_);
        ThrowPortError({std::string("el controlador de la biblioteca ") + kDriverLibrary + " no está instalado todavía",
                        remedy::RunOnceAsAdministrator, "IsInpOutDriverOpen en " + path + " responde 0"});
    }
    // The 16-bit operation where the library offers one; otherwise the data register takes the
    // low byte alone, and the high byte, always 0, would only have reached the status register.
    writeUshort_ = Find<WriteUshortFunction>(library_, "DlPortWritePortUshort");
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

void DriverLibraryPort::Write(std::uint16_t port, std::uint16_t value)
{
    if (port != address_)
        ThrowNotTheRelayPort(port, HexAddress(address_));
    if (writeUshort_)
        writeUshort_(port, value);
    else
        out32_(static_cast<short>(port), static_cast<short>(value & 0xFF));
}
