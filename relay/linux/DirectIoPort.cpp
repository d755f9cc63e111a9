#include "relay/linux/DirectIoPort.h"
#include "relay/RelayUser.h"

#include "relay/PortErrors.h"
#include "relay/linux/SystemCalls.h"

#include <cerrno>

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
               "privilegio CAP_SYS_RAWIO y un núcleo sin bloqueo de seguridad (Secure Boot).";
    default:
        return remedy::CheckPort;
    }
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
    if (system_.DropCapabilities() != 0) {
        const int error = errno;
        system_.IoPerm(address_, kRegisters, 0);
        ThrowPortError({std::string(TheRelayUser().called) + " no ha podido dejar sus privilegios tras obtener el acceso directo a " +
                            HexAddress(address_) + ", y no usa el puerto con privilegios de más",
                        UseTheKernel(), "capset tras ioperm " + HexAddress(address_), error});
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
    system_.OutWord(port, value);
}
