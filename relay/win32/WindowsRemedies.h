#pragma once

// What the operator can do about the port on Windows.
namespace remedy {
// Where the port driver library goes and how its driver gets installed.
extern const char* const InstallDriverLibrary;
// The library is there but its driver is not running yet.
extern const char* const RunOnceAsAdministrator;
// The driver stays closed although the console runs as administrator: Windows refused it.
extern const char* const DriverRefusedByWindows;
// After RunOnceAsAdministrator, for a PC where that was done and Windows refused the driver.
extern const char* const IfAdministratorDidNotHelp;
} // namespace remedy

// The name of the port driver library as the operator finds it.
inline constexpr const char* kDriverLibrary = "inpout32.dll";
