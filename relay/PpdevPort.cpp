#include "relay/PpdevPort.h"

#include "relay/PortErrors.h"
#include "relay/SystemCalls.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the operator is told when the device cannot be opened.
PortRefusal OpenRefusal(int error, const std::string& port)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return {"la consola no tiene permiso para usar el puerto paralelo " + port, remedy::JoinGroupLp};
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
PortRefusal ClaimRefusal(int error, const std::string& port)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return {"la consola no tiene permiso para usar el puerto paralelo " + port, remedy::JoinGroupLp};
    case ENXIO:
    case EBUSY:
    case ETIMEDOUT:
        return {"otro programa o controlador está usando el puerto paralelo " + port, remedy::FreeFromOtherDriver};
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

// The claim runs on a thread of its own so that a claim the kernel keeps waiting (a port held by
// someone else) cannot freeze the window: after the timeout the console gives up, and the thread,
// whenever its claim returns, gives the port back and closes the device itself.
struct PendingClaim {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    int result = -1;
    int error = 0;
};

// Returns 0, or the errno of the failed claim (ETIMEDOUT when it did not return in time). On
// timeout the descriptor belongs to the claiming thread from then on.
int ClaimWithin(SystemCalls& system, int fd, std::chrono::milliseconds timeout)
{
    auto claim = std::make_shared<PendingClaim>();
    try {
        std::thread([&system, fd, claim] {
            const int result = system.Ioctl(fd, PPCLAIM, nullptr);
            const int error = errno;
            std::unique_lock lock(claim->mutex);
            if (claim->abandoned) {
                lock.unlock();
                if (result == 0)
                    system.Ioctl(fd, PPRELEASE, nullptr);
                system.Close(fd);
                return;
            }
            claim->done = true;
            claim->result = result;
            claim->error = error;
            claim->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return EAGAIN;
    }
    std::unique_lock lock(claim->mutex);
    if (!claim->finished.wait_for(lock, timeout, [&] { return claim->done; })) {
        claim->abandoned = true;
        return ETIMEDOUT;
    }
    return claim->result == 0 ? 0 : claim->error;
}

} // namespace

PpdevPort::PpdevPort(SystemCalls& system, std::uint16_t address, std::string device,
                     std::chrono::milliseconds claimTimeout)
    : system_(system), address_(address), device_(std::move(device))
{
    const int fd = system_.Open(device_, O_RDWR);
    if (fd < 0) {
        const int error = errno;
        ThrowPortError(Refused(OpenRefusal(error, HexAddress(address_)), "open " + device_, error));
    }
    if (system_.Ioctl(fd, PPEXCL, nullptr) != 0) {
        const int error = errno;
        system_.Close(fd);
        ThrowPortError(Refused(ClaimRefusal(error, HexAddress(address_)), "PPEXCL en " + device_, error));
    }
    const int claimError = ClaimWithin(system_, fd, claimTimeout);
    if (claimError == ETIMEDOUT) {
        ThrowPortError(Refused(ClaimRefusal(ETIMEDOUT, HexAddress(address_)),
                               "PPCLAIM en " + device_ + " sin respuesta en " +
                                   std::to_string(claimTimeout.count()) + " ms",
                               ETIMEDOUT));
    }
    if (claimError != 0) {
        system_.Close(fd);
        ThrowPortError(Refused(ClaimRefusal(claimError, HexAddress(address_)), "PPCLAIM en " + device_, claimError));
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
                       remedy::NextPressReopens, call, error});
    ThrowPortError({"el puerto paralelo " + HexAddress(address_) + " no responde", remedy::CheckCable, call, error});
}
