/*
 * Turns the kernel's list of who is registered on a parallel port into words and a remedy for the
 * operator. PortHolders reads the names; DescribeHolders and FreeFromHoldersRemedy take that list
 * and tell apart the printer driver, programs through ppdev and other kernel drivers. Nothing is
 * kept between calls.
 */
#include "relay/linux/PortHolder.h"

#include "relay/PortErrors.h"
#include "relay/linux/SystemCalls.h"

#include <algorithm>

namespace {

// Besides one folder per registered device the kernel keeps a file "active" there, naming the
// device that has the port claimed at this moment.
constexpr const char* kActiveEntry = "active";

bool IsPrinterDriver(const std::string& holder)
{
    return holder == "lp";
}

// ppdev registers each program by the minor number of the node it opened: "ppdev0" for
// /dev/parport0, whichever program that is.
bool IsProgramThroughPpdev(const std::string& holder)
{
    return holder.rfind("ppdev", 0) == 0;
}

std::string Describe(const std::string& holder)
{
    if (IsPrinterDriver(holder))
        return "el controlador de impresora del núcleo (" + holder + ")";
    if (IsProgramThroughPpdev(holder))
        return "otro programa, quizá otra consola abierta (" + holder + ")";
    return "el controlador del núcleo «" + holder + "»";
}

} // namespace

std::vector<std::string> PortHolders(SystemCalls& system, const std::string& device)
{
    // "/dev/parport0" gives "parport0"; without a slash, npos + 1 wraps to 0 and the whole name is
    // kept.
    const std::string parport = device.substr(device.rfind('/') + 1);
    auto names = system.ListDirectory("/proc/sys/dev/parport/" + parport + "/devices");
    if (!names)
        return {};
    // Left in, "active" would be described and unloaded as one more kernel driver.
    names->erase(std::remove(names->begin(), names->end(), kActiveEntry), names->end());
    return *names;
}

std::string DescribeHolders(const std::vector<std::string>& holders)
{
    std::string text;
    for (std::size_t i = 0; i < holders.size(); ++i) {
        // Three holders read "a, b y c": only the last is joined with " y ".
        if (i > 0)
            text += i + 1 == holders.size() ? " y " : ", ";
        text += Describe(holders[i]);
    }
    return text;
}

std::string FreeFromHoldersRemedy(const std::vector<std::string>& holders)
{
    if (holders.empty())
        return remedy::FreeFromOtherDriver;
    const bool printer = std::any_of(holders.begin(), holders.end(), IsPrinterDriver);
    const bool program = HeldByProgram(holders);
    std::vector<std::string> drivers;
    for (const std::string& holder : holders)
        if (!IsPrinterDriver(holder) && !IsProgramThroughPpdev(holder))
            drivers.push_back(holder);
    // Another driver decides the remedy, and lp joins its list so that one instruction unloads
    // them all: "lp", "ppdev0" and "foo" give "foo", "lp", after the request to close the program.
    if (!drivers.empty()) {
        if (printer)
            drivers.push_back("lp");
        const std::string unload = remedy::UnloadDrivers(drivers);
        return program ? "Cierre la otra consola o el otro programa que usa el puerto paralelo. " + unload : unload;
    }
    if (printer && program)
        return "Cierre la otra consola o el otro programa que usa el puerto paralelo, y pida al técnico que "
               "descargue el controlador de impresora (sudo modprobe -r lp); después, vuelva a intentarlo.";
    // The list is not empty and has no other driver here, so without lp every holder is a ppdev
    // program.
    return printer ? remedy::UnloadLp : remedy::CloseOtherProgram;
}

bool HeldByProgram(const std::vector<std::string>& holders)
{
    return std::any_of(holders.begin(), holders.end(), IsProgramThroughPpdev);
}
