#include "relay/linux/PortChoice.h"

#include "relay/linux/DirectIoPort.h"
#include "relay/linux/PpdevPort.h"
#include "relay/linux/SystemCalls.h"

#include <cstdlib>

namespace {

// The kernel numbers its parallel ports parport0 to parport15.
constexpr int kMaxParports = 16;

// base-addr holds the base and the extended base in decimal: "888\t1912\n".
std::optional<unsigned long> BaseAddress(const std::string& contents)
{
    const char* begin = contents.c_str();
    char* end = nullptr;
    const unsigned long base = std::strtoul(begin, &end, 10);
    if (end == begin)
        return std::nullopt;
    return base;
}

} // namespace

std::optional<std::string> FindParportDevice(SystemCalls& system, std::uint16_t address)
{
    for (int n = 0; n < kMaxParports; ++n) {
        const std::string name = "parport" + std::to_string(n);
        const auto contents = system.ReadFile("/proc/sys/dev/parport/" + name + "/base-addr");
        if (contents && BaseAddress(*contents) == address)
            return "/dev/" + name;
    }
    return std::nullopt;
}

std::unique_ptr<PortOutput> OpenRelayPort(SystemCalls& system, std::uint16_t address)
{
    if (const auto device = FindParportDevice(system, address))
        return std::make_unique<PpdevPort>(system, address, *device);
    return std::make_unique<DirectIoPort>(system, address);
}
