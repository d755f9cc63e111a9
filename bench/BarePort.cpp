#include "BarePort.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int port = -1;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bare port: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

} // namespace

void BarePortOpen()
{
    // The simulated board and a PC's first port both stand at parport0.
    port = open("/dev/parport0", O_RDWR | O_CLOEXEC);
    if (port < 0)
        Fail("open /dev/parport0");
    if (ioctl(port, PPEXCL) != 0)
        Fail("PPEXCL");
    if (ioctl(port, PPCLAIM) != 0)
        Fail("PPCLAIM");
}

void BarePortWrite(std::uint8_t byte)
{
    unsigned char data = byte;
    if (ioctl(port, PPWDATA, &data) != 0)
        Fail("PPWDATA");
}
