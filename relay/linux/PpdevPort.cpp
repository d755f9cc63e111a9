#include "relay/linux/PpdevPort.h"
#include "relay/RelayUser.h"

#include "relay/PortErrors.h"
#include "relay/linux/PortHolder.h"
#include "relay/linux/SystemCalls.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The user the console runs as, for the remedy that names who joins the group lp: the first
// field of its line in the password file ("name:x:uid:…"); empty where it has none.
std::string UserName(SystemCalls& system)
{
    const auto passwd = system.ReadFile("/etc/passwd");
    if (!passwd)
        return "";
    const std::string uid = std::to_string(geteuid());
    std::size_t start = 0;
    while (start < passwd->size()) {
        const std::size_t end = std::min(passwd->find('\n', start), passwd->size());
        const std::string line = passwd->substr(start, end - start);
        const std::size_t name = line.find(':');
        const std::size_t password = name == std::string::npos ? name : line.find(':', name + 1);
        const std::size_t id = password == std::string::npos ? password : line.find(':', password + 1);
        if (id != std::string::npos && line.compare(password + 1, id - password - 1, uid) == 0)
            return line.substr(0, name);
        start = end + 1;
    }
    return "";
}

// What the operator is told when the device cannot be opened.
PortRefusal OpenRefusal(int error, const std::string& port, const std::string& user)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return {std::string(TheRelayUser().called) + " no tiene permiso para usar el puerto paralelo " + port, remedy::JoinGroupLp(user)};
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {"el sistema no ofrece el dispositivo del puerto paralelo " + port, remedy::LoadPpdev};
    case EBUSY:
        return {"otro programa o controlador está usando el puerto paralelo " + port, remedy::FreeFromOtherDriver};
    default:
        return {"el puerto paralelo " + port + " no se puede abrir", remedy::CheckPort};
    }
}

// What the operator is told when the port cannot be taken for the console alone.
PortRefusal ClaimRefusal(int error, const std::string& port, const std::string& user)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return {std::string(TheRelayUser().called) + " no tiene permiso para usar el puerto paralelo " + port, remedy::JoinGroupLp(user)};
    default:
        return {"el puerto paralelo " + port + " no se ha podido tomar", remedy::CheckPort};
    }
}

// The refusal of `call` with `error`.
PortRefusal Refused(PortRefusal refusal, const std::string& call, int error)
{
    refusal.call = call;
    refusal.error = error;
    return refusal;
}

} // namespace

PpdevPort::PpdevPort(SystemCalls& system, std::uint16_t address, std::string device)
    : system_(system), address_(address), device_(std::move(device))
{
    const int fd = system_.Open(device_, O_RDWR);
    if (fd < 0) {
        const int error = errno;
        ThrowPortError(Refused(OpenRefusal(error, HexAddress(address_), UserName(system_)), "open " + device_, error));
    }
    if (system_.Ioctl(fd, PPEXCL, nullptr) != 0) {
        const int error = errno;
        system_.Close(fd);
        ThrowPortError(Refused(ClaimRefusal(error, HexAddress(address_), UserName(system_)), "PPEXCL en " + device_, error));
    }
    // The first claim registers the console on the port, exclusively: the kernel refuses that at
    // once, with ENXIO, while another driver or program is registered there.
    if (system_.Ioctl(fd, PPCLAIM, nullptr) != 0) {
        const int error = errno;
        system_.Close(fd);
        PortRefusal refusal = ClaimRefusal(error, HexAddress(address_), UserName(system_));
        if (error == ENXIO || error == EBUSY) {
            const std::vector<std::string> holders = PortHolders(system_, device_);
            refusal.reason = holders.empty() ? "el puerto paralelo " + HexAddress(address_) + " está ocupado"
                                             : "el puerto paralelo " + HexAddress(address_) + " lo tiene " +
                                                   DescribeHolders(holders);
            refusal.remedy = FreeFromHoldersRemedy(holders);
        }
        ThrowPortError(Refused(refusal, "PPCLAIM en " + device_, error));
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
        ThrowNotTheRelayPort(port, HexAddress(address_));
    // The data lines take the low byte; the high byte would go to the read-only status register.
    unsigned char data = static_cast<unsigned char>(value & 0xFF);
    if (system_.Ioctl(fd_, PPWDATA, &data) == 0) {
        lastWriteFailedWithEio_ = false;
        return;
    }
    const int error = errno;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", data);
    const std::string call = "PPWDATA " + std::string(byte) + " en " + device_;
    // The device has gone when the kernel says so, or when a write fails again right after one
    // that failed: a port that answers nothing twice is no longer there.
    const bool gone = error == ENODEV || (error == EIO && lastWriteFailedWithEio_);
    lastWriteFailedWithEio_ = error == EIO;
    if (gone)
        ThrowPortGone({"el puerto paralelo " + HexAddress(address_) + " ya no está disponible",
                       remedy::CheckCableAndCard, call, error, remedy::NextOrderReopens, data});
    ThrowPortError({"el puerto paralelo " + HexAddress(address_) + " no responde", remedy::CheckCable, call, error, "",
                    data});
}
