#include "relay/linux/PpdevPort.h"

#include "relay/PortErrors.h"
#include "relay/linux/PortHolder.h"
#include "relay/linux/SystemCalls.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

std::string OpenRemedy(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return remedy::JoinGroupLp;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return remedy::LoadPpdev;
    case EBUSY:
        return remedy::FreeFromOtherDriver;
    default:
        return remedy::CheckPort;
    }
}

std::string ClaimRemedy(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return remedy::JoinGroupLp;
    default:
        return remedy::CheckPort;
    }
}

} // namespace

PpdevPort::PpdevPort(SystemCalls& system, std::uint16_t address, std::string device)
    : system_(system), address_(address), device_(std::move(device))
{
    const int fd = system_.Open(device_, O_RDWR);
    if (fd < 0) {
        const int error = errno;
        ThrowPortError("No se puede abrir el puerto paralelo " + PortName(), error, OpenRemedy(error));
    }
    if (system_.Ioctl(fd, PPEXCL, nullptr) != 0) {
        const int error = errno;
        system_.Close(fd);
        ThrowPortError("No se puede reservar en exclusiva el puerto paralelo " + PortName() + " (PPEXCL)", error,
                       ClaimRemedy(error));
    }
    // The first claim registers the console on the port, exclusively: the kernel refuses that at
    // once, with ENXIO, while another driver or program is registered there.
    if (system_.Ioctl(fd, PPCLAIM, nullptr) != 0) {
        const int error = errno;
        system_.Close(fd);
        std::string whatFailed = "No se puede tomar el puerto paralelo " + PortName() + " (PPCLAIM)";
        std::string remedy = ClaimRemedy(error);
        if (error == ENXIO || error == EBUSY) {
            const std::vector<std::string> holders = PortHolders(system_, device_);
            if (!holders.empty())
                whatFailed += ": lo tiene " + DescribeHolders(holders);
            remedy = FreeFromHoldersRemedy(holders);
        }
        ThrowPortError(whatFailed, error, remedy);
    }
    fd_ = fd;
}

PpdevPort::~PpdevPort()
{
    // The data register keeps its value after this: the relays stay as last written.
    system_.Ioctl(fd_, PPRELEASE, nullptr);
    system_.Close(fd_);
}

void PpdevPort::Write(std::uint16_t port, std::uint16_t value)
{
    if (port != address_)
        ThrowNotTheRelayPort(port, PortName());
    // The data lines take the low byte; the high byte would go to the read-only status register.
    unsigned char data = static_cast<unsigned char>(value & 0xFF);
    if (system_.Ioctl(fd_, PPWDATA, &data) != 0) {
        const int error = errno;
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", data);
        ThrowPortError("No se pudo escribir " + std::string(byte) + " en el puerto paralelo " + PortName() + " (PPWDATA)",
                       error, remedy::RelaysUnknown);
    }
}

std::string PpdevPort::PortName() const
{
    return HexAddress(address_) + " (" + device_ + ")";
}
