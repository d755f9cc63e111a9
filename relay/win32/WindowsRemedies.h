#pragma once

#include <string>

// What the operator can do about the port on Windows, naming the program that drives it.
namespace remedy {
// Where the port driver library goes and how its driver gets installed.
std::string InstallDriverLibrary();
// The library is there but its driver is not running yet.
std::string RunOnceAsAdministrator();
// The driver stays closed although the console runs as administrator: Windows refused it.
std::string DriverRefusedByWindows();
// After RunOnceAsAdministrator, for a PC where that was done and Windows refused the driver.
std::string IfAdministratorDidNotHelp();
} // namespace remedy

// The name of the port driver library as the operator finds it.
inline constexpr const char* kDriverLibrary = "inpout32.dll";
