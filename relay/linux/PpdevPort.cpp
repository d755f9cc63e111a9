#include "relay/linux/PpdevPort.h"
#include "relay/RelayUser.h"

#include "relay/PortErrors.h"
#include "relay/linux/PortChoice.h"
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
    case ENODEV:
        // The device went between the opening and the claim: gone, as for a write.
        return {"el puerto paralelo " + port + " ya no está disponible", remedy::CheckCableAndCard, "", 0,
                remedy::WhenThePortIsBack};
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
            if (HeldByProgram(holders))
                refusal.safety = safety::UseTheHoldersStops;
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

void PpdevPort::FailedWrite(PortRefusal refusal, Gone gone)
{
    const bool given = gone == Gone::Now || (gone == Gone::IfRepeated && lastWriteFailed_);
    lastWriteFailed_ = gone == Gone::IfRepeated;
    if (given) {
        refusal.reason = "el puerto paralelo " + HexAddress(address_) + " ya no está disponible";
        refusal.remedy = remedy::CheckCableAndCard;
        refusal.whileRunning = remedy::WhenThePortIsBack;
        ThrowPortGone(refusal);
    }
    ThrowPortError(refusal);
}

std::uint8_t PpdevPort::ReadRegister(std::uint8_t data)
{
    unsigned char held = 0;
    if (system_.Ioctl(fd_, PPRDATA, &held) != 0) {
        const int error = errno;
        register_.Forget();
        FailedWrite({"el puerto paralelo " + HexAddress(address_) + " no responde", remedy::CheckCable,
                     "PPRDATA en " + device_, error, "", data},
                    error == ENODEV ? Gone::Now : error == EIO ? Gone::IfRepeated : Gone::Never);
    }
    return held;
}

void PpdevPort::Write(std::uint16_t port, std::uint16_t value)
{
    if (port != address_)
        ThrowNotTheRelayPort(port, HexAddress(address_));
    // The data lines take the low byte; the high byte would go to the read-only status register.
    unsigned char data = static_cast<unsigned char>(value & 0xFF);
    const std::string call = "PPWDATA " + HexByte(data) + " en " + device_;
    // A port unbound from its driver, or removed, answers every call with success and holds
    // nothing: only the kernel's listing tells. Given up, it is found again by its address.
    const auto checkListed = [&] {
        if (!StillListedAt(system_, device_, address_))
            FailedWrite({"", "", call + ": " + device_ + " ya no figura en /proc/sys/dev/parport en " +
                                     HexAddress(address_), 0, "", data},
                        Gone::Now);
    };
    // A stop can only switch relays off: it goes out first, and the listing is read after it, so
    // that the read does not delay it on its way to the relays. It counts only once the listing
    // and the register have both said that the port holds it. A motion is checked before.
    const bool stop = data == 0;
    if (!stop)
        checkListed();
    // Nobody else may have written the port since the console's last write; a stop goes out all
    // the same.
    if (register_.Seen() && !stop)
        if (auto refusal = register_.BeforeWrite(address_, ReadRegister(data), data, "PPRDATA en " + device_)) {
            register_.Forget();
            ThrowPortError(*refusal);
        }
    if (system_.Ioctl(fd_, PPWDATA, &data) != 0) {
        const int error = errno;
        register_.Forget();
        FailedWrite({"el puerto paralelo " + HexAddress(address_) + " no responde", remedy::CheckCable, call, error, "",
                     data},
                    error == ENODEV ? Gone::Now : error == EIO ? Gone::IfRepeated : Gone::Never);
    }
    if (stop)
        checkListed();
    if (auto refusal = register_.AfterWrite(address_, ReadRegister(data), data, "PPRDATA en " + device_))
        FailedWrite(*refusal, Gone::IfRepeated);
    lastWriteFailed_ = false;
}
