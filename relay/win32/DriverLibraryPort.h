#pragma once

#include "relay/DataRegisterCheck.h"
#include "relay/PortOutput.h"

#include <windows.h>

#include <string>

// The relay port through the port driver library inpout32.dll, which parallel-port users on
// Windows install: NT-family Windows never lets a program execute an output instruction itself.
// The library is loaded at run time, so its absence is a message and not a loader's dialog. Its
// writes return nothing, so each is read back: a write counts only when the data register holds
// its byte, and no other program may have written the port since the console's last write.
class DriverLibraryPort final : public PortOutput {
public:
    // Takes over `library`, loaded from `path`; raises an Exception when it lacks a function the
    // console needs or its driver is not open.
    DriverLibraryPort(HMODULE library, std::uint16_t address);
    ~DriverLibraryPort() override;

    void Write(std::uint16_t port, std::uint16_t value) override;
    std::string Device() const override { return "inpout32.dll"; }
    // The library's own write of 0, which a crash handler can still call.
    AllOffRoute EmergencyRoute() const override;

private:
    using Out32Function = void(__stdcall*)(short port, short data);
    using WriteUshortFunction = void(__stdcall*)(unsigned short port, unsigned short data);
    using Inp32Function = short(__stdcall*)(short port);
    using ReadUcharFunction = unsigned char(__stdcall*)(unsigned short port);

    // The data register as the library reads it, and the name of the read for the messages.
    std::uint8_t ReadRegister() const;
    const char* ReadName() const { return readUchar_ ? "DlPortReadPortUchar" : "Inp32"; }

    HMODULE library_;
    std::uint16_t address_;
    Out32Function out32_ = nullptr;
    WriteUshortFunction writeUshort_ = nullptr;
    Inp32Function inp32_ = nullptr;
    ReadUcharFunction readUchar_ = nullptr;
    DataRegisterWatch register_;
};
