#include "relay/linux/SystemCalls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif

#include <cerrno>

namespace {

class Linux final : public SystemCalls {
public:
    std::optional<std::string> ReadFile(const std::string& path) override
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        std::string contents;
        char buffer[256];
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
            contents.append(buffer, std::size_t(count));
        const int readError = errno;
        ::close(fd);
        if (count < 0) {
            errno = readError;
            return std::nullopt;
        }
        return contents;
    }

    int Open(const std::string& path, int flags) override { return ::open(path.c_str(), flags | O_CLOEXEC); }

    int Ioctl(int fd, unsigned long request, void* argument) override { return ::ioctl(fd, request, argument); }

    int Close(int fd) override { return ::close(fd); }

    int IoPerm(unsigned long from, unsigned long count, int turnOn) override
    {
#if defined(__i386__) || defined(__x86_64__)
        return ::ioperm(from, count, turnOn);
#else
        (void)from;
        (void)count;
        (void)turnOn;
        errno = ENOSYS;
        return -1;
#endif
    }

    void OutWord(std::uint16_t port, std::uint16_t value) override
    {
#if defined(__i386__) || defined(__x86_64__)
        ::outw(value, port);
#else
        (void)port;
        (void)value;
#endif
    }
};

} // namespace

SystemCalls& LinuxSystemCalls()
{
    // Never destroyed: the port is given back from a static destructor at exit, which may run
    // after any static of this file would have been destroyed.
    static Linux& calls = *new Linux;
    return calls;
}
