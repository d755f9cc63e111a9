#include "relay/linux/DirectIoPort.h"
#include "relay/RelayUser.h"

#include "relay/PortErrors.h"
#include "relay/linux/PortChoice.h"
#include "relay/linux/SystemCalls.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Two addresses: the 16-bit output also touches the status register after the data register,
// and without the right to it the instruction faults.
constexpr unsigned long kRegisters = 2;

std::string UseTheKernel()
{
    return "Pida al técnico que cargue los módulos del puerto paralelo (sudo modprobe parport_pc ppdev), para que " +
           std::string(TheRelayUser().called) + " lo use a través del núcleo.";
}

std::string IoPermRemedy(int error)
{
    switch (error) {
    case ENOSYS:
        return "Pida al técnico que cargue los módulos del puerto paralelo (sudo modprobe parport_pc ppdev), "
               "para que " + std::string(TheRelayUser().called) + " lo use a través del núcleo: este núcleo no "
               "permite el acceso directo a los puertos de E/S.";
    case EPERM:
    case EACCES:
        return "Pida al técnico que cargue los módulos del puerto paralelo (sudo modprobe parport_pc ppdev) y "
               "que añada al usuario de " + std::string(TheRelayUser().called) + " al grupo lp. El acceso directo a los puertos de E/S exige el "
               "privilegio CAP_SYS_RAWIO y que no esté activo el modo de bloqueo («lockdown») del núcleo, que "
               "Secure Boot suele activar.";
    default:
        return remedy::CheckPort;
    }
}

// A decimal id as the environment or the system's files write it.
std::optional<unsigned> Id(const std::string& text)
{
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || id >= 0xFFFFFFFFul)
        return std::nullopt;
    return unsigned(id);
}

// The id in the third field of `name`'s line in a passwd or group file ("nobody:x:65534:...").
std::optional<unsigned> IdIn(const std::optional<std::string>& file, const std::string& name)
{
    if (!file)
        return std::nullopt;
    std::size_t start = 0;
    while (start < file->size()) {
        const std::size_t end = std::min(file->find('\n', start), file->size());
        const std::string line = file->substr(start, end - start);
        start = end + 1;
        if (line.rfind(name + ":", 0) != 0)
            continue;
        const std::size_t password = line.find(':');
        const std::size_t id = line.find(':', password + 1);
        const std::size_t after = line.find(':', id == std::string::npos ? id : id + 1);
        if (id != std::string::npos)
            return Id(line.substr(id + 1, after == std::string::npos ? std::string::npos : after - id - 1));
    }
    return std::nullopt;
}

// Who a console started as root becomes once it holds the port: the user who ran it through
// sudo, or else nobody. It keeps the right to the port and nothing of root's: no file, no
// folder, no process that root owns.
std::optional<UserIds> UserToBecome(SystemCalls& system)
{
    if (system.EffectiveUserId() != 0)
        return std::nullopt;
    const auto sudoUid = system.Environment("SUDO_UID");
    const auto sudoGid = system.Environment("SUDO_GID");
    if (sudoUid && sudoGid) {
        const auto uid = Id(*sudoUid);
        const auto gid = Id(*sudoGid);
        if (uid && gid && *uid != 0)
            return UserIds{*uid, *gid};
    }
    constexpr unsigned kNobody = 65534; // nobody and nogroup where the system does not list them
    return UserIds{IdIn(system.ReadFile("/etc/passwd"), "nobody").value_or(kNobody),
                   IdIn(system.ReadFile("/etc/group"), "nogroup").value_or(kNobody)};
}

} // namespace

DirectIoPort::DirectIoPort(SystemCalls& system, std::uint16_t address) : system_(system), address_(address)
{
    if (system_.IoPerm(address_, kRegisters, 1) != 0) {
        const int error = errno;
        ThrowPortError({"el sistema no ofrece ningún puerto paralelo en " + HexAddress(address_) +
                            " y no deja escribir en esa dirección directamente",
                        IoPermRemedy(error), "ioperm " + HexAddress(address_), error});
    }
    // The right passes to every process started from here on; no other program may run with it.
    // This goes first, so that no process is started meanwhile with the right and the capabilities.
    if (system_.ForbidNewProcesses() != 0) {
        const int error = errno;
        system_.IoPerm(address_, kRegisters, 0);
        ThrowPortError({std::string(TheRelayUser().called) + " no ha podido impedir que otros programas reciban el acceso directo a " +
                            HexAddress(address_) + ", y no usa el puerto sin esa protección",
                        UseTheKernel(), "seccomp tras ioperm " + HexAddress(address_), error});
    }
    if (system_.DropCapabilities(UserToBecome(system_)) != 0) {
        const int error = errno;
        system_.IoPerm(address_, kRegisters, 0);
        ThrowPortError({std::string(TheRelayUser().called) + " no ha podido dejar sus privilegios tras obtener el acceso directo a " +
                            HexAddress(address_) + ", y no usa el puerto con privilegios de más",
                        UseTheKernel(), system_.DropStepThatFailed() + " tras ioperm " + HexAddress(address_), error});
    }
}

DirectIoPort::~DirectIoPort()
{
    system_.IoPerm(address_, kRegisters, 0);
}

void DirectIoPort::Write(std::uint16_t port, std::uint16_t value)
{
    // The right was granted for the relay port only; any other address would fault.
    if (port != address_)
        ThrowNotTheRelayPort(port, HexAddress(address_));
    const auto data = static_cast<std::uint8_t>(value & 0xFF);
    const std::string read = "inb " + HexAddress(address_);
    // A stop goes out whatever happened meanwhile: it can only switch relays off.
    if (data != 0) {
        // A kernel driver loaded since the console started owns the port now: its probe and its
        // users (lp) write the relays too.
        const std::vector<ListedParport> listed = ListedParports(system_);
        if (!listed.empty())
            ThrowPortError({"el núcleo ha tomado el puerto paralelo " + HexAddress(address_) + " (" +
                                DescribeListed(listed) + ") mientras " + std::string(TheRelayUser().called) + " lo usaba directamente",
                            "Cierre " + std::string(TheRelayUser().called) + " y ábrala de nuevo, para que use el puerto a través del núcleo.",
                            "/proc/sys/dev/parport lista " + listed.front().name + " tras ioperm " +
                                HexAddress(address_),
                            0, "", data});
        if (auto refusal = register_.BeforeWrite(address_, system_.InByte(address_), data, read)) {
            register_.Forget();
            ThrowPortError(*refusal);
        }
    }
    system_.OutWord(port, value);
    if (auto refusal = register_.AfterWrite(address_, system_.InByte(address_), data, read))
        ThrowPortError(*refusal);
}
