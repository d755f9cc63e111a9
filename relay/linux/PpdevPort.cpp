#include "relay/linux/PpdevPort.h"

#include "relay/PortErrors.h"
#include "relay/linux/SystemCalls.h"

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
    case ENXIO:
    case EBUSY:
    case ETIMEDOUT:
        return remedy::FreeFromOtherDriver;
    default:
        return remedy::CheckPort;
    }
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
        ThrowPortError("No se puede abrir el puerto paralelo " + PortName(), error, OpenRemedy(error));
    }
    if (system_.Ioctl(fd, PPEXCL, nullptr) != 0) {
        const int error = errno;
        system_.Close(fd);
        ThrowPortError("No se puede reservar en exclusiva el puerto paralelo " + PortName() + " (PPEXCL)", error,
                       ClaimRemedy(error));
    }
    const int claimError = ClaimWithin(system_, fd, claimTimeout);
    if (claimError == ETIMEDOUT) {
        ThrowPortError("El puerto paralelo " + PortName() + " no se ha podido tomar (PPCLAIM) en " +
                           std::to_string(claimTimeout.count()) + " ms",
                       ETIMEDOUT, ClaimRemedy(ETIMEDOUT));
    }
    if (claimError != 0) {
        system_.Close(fd);
        ThrowPortError("No se puede tomar el puerto paralelo " + PortName() + " (PPCLAIM)", claimError,
                       ClaimRemedy(claimError));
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
