#pragma once

#include "toolkit/Exception.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The I/O address of the relay port this PC uses: RelayPortAddress (0x378) unless the plant's
// setting file or the command line names another. It is set once at start-up, before the first
// write, and every program of the console (the console, the wiring check, the power-on all-off)
// takes it from here; so do its texts.
std::uint16_t ConfiguredPortAddress();
void UsePortAddress(std::uint16_t address);

// The setting file as the system holds it: its path, and its contents or why they cannot be read.
struct SettingFile {
    std::string path;
    std::optional<std::string> contents{}; // none: the file is absent, or unreadable if `error`
    int error = 0;                         // the system's error when it exists but cannot be read
};

// Where the setting lives on this system (each platform's backend folder defines it):
// "/etc/control-grua.conf" on Linux, control-grua.ini beside the program on Windows.
std::string SettingFileInWords();
SettingFile ReadSettingFile();

// A setting or an option the program cannot follow. Raised at start-up, before any port is
// touched; the program then ends with status 2.
class SettingError : public Exception {
public:
    using Exception::Exception;
};
inline constexpr int kBadSettingStatus = 2;

// "0x378", "0XD010" or "888" as a port address; none when it is not a number, is 0, is above
// 0xFFFF or is not a multiple of 4 (a parallel port's base always is).
std::optional<std::uint16_t> ParsePortAddress(const std::string& text);

// The address the file and the arguments name together: `--port ADDRESS` (or `--port=ADDRESS`)
// over the file's line `puerto = ADDRESS`, over the default. Arguments that are not options go
// to `operands` where the program takes any, and are refused otherwise. Raises SettingError.
std::uint16_t PortAddressFrom(const std::vector<std::string>& arguments, const SettingFile& file,
                              std::vector<std::string>* operands = nullptr);

// Reads the setting file and the program's arguments (argv[0] is the program) and uses the
// address they name; raises SettingError.
std::uint16_t ConfigurePortAddress(int argc, char** argv, std::vector<std::string>* operands = nullptr);

// The remedy for a relay port that is not at the configured address: how the plant names the
// right one, the port the system lists at `listed` where it lists one.
std::string NameTheAddressRemedy(std::optional<std::uint16_t> listed = std::nullopt);
