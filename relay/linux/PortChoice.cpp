#include "relay/linux/PortChoice.h"

#include "relay/PortErrors.h"
#include "relay/PortSetting.h"
#include "relay/linux/DirectIoPort.h"
#include "relay/linux/PpdevPort.h"
#include "relay/linux/SystemCalls.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The kernel numbers its parallel ports parport0 to parport15.
constexpr int kMaxParports = 16;
const std::string kListing = "/proc/sys/dev/parport/";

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

std::optional<unsigned long> ListedBase(SystemCalls& system, const std::string& name, bool& listed)
{
    const auto contents = system.ReadFile(kListing + name + "/base-addr");
    // A file that exists but does not read as an address is still a port the kernel drives.
    listed = contents.has_value() || errno != ENOENT;
    return contents ? BaseAddress(*contents) : std::nullopt;
}

} // namespace

std::vector<ListedParport> ListedParports(SystemCalls& system)
{
    std::vector<ListedParport> ports;
    for (int n = 0; n < kMaxParports; ++n) {
        const std::string name = "parport" + std::to_string(n);
        bool listed = false;
        const auto base = ListedBase(system, name, listed);
        if (listed)
            ports.push_back({name, base});
    }
    return ports;
}

std::optional<std::string> FindParportDevice(SystemCalls& system, std::uint16_t address)
{
    for (const ListedParport& port : ListedParports(system))
        if (port.base == address)
            return "/dev/" + port.name;
    return std::nullopt;
}

bool StillListedAt(SystemCalls& system, const std::string& device, std::uint16_t address)
{
    const std::string name = device.substr(device.rfind('/') + 1);
    bool listed = false;
    return ListedBase(system, name, listed) == address;
}

std::string DescribeListed(const std::vector<ListedParport>& listed)
{
    std::string text = listed.size() == 1 ? "el puerto paralelo " : "los puertos paralelos ";
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (i > 0)
            text += i + 1 == listed.size() ? " y " : ", ";
        text += listed[i].name + " en " +
                (listed[i].base ? HexAddress(static_cast<std::uint16_t>(*listed[i].base)) : "una dirección que no se lee");
    }
    return text;
}

std::unique_ptr<PortOutput> OpenRelayPort(SystemCalls& system, std::uint16_t address)
{
    const std::vector<ListedParport> listed = ListedParports(system);
    for (const ListedParport& port : listed)
        if (port.base == address)
            return std::make_unique<PpdevPort>(system, address, "/dev/" + port.name);
    // The kernel drives ports here, only not at this address: writing it directly would put the
    // relay byte wherever that address leads, and the kernel's port would go unused.
    if (!listed.empty()) {
        std::optional<std::uint16_t> first;
        if (listed.front().base)
            first = static_cast<std::uint16_t>(*listed.front().base);
        ThrowPortError({"el sistema tiene " + DescribeListed(listed) + ", no en " + HexAddress(address),
                        NameTheAddressRemedy(first), "ningún puerto en " + kListing + "parport*/base-addr tiene " +
                                                         std::to_string(address)});
    }
    return std::make_unique<DirectIoPort>(system, address);
}
