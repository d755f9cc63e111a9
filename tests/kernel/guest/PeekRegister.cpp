// Reads the data register of the parallel port at 0x378 without any of the relay output's code,
// so that the kernel cases check what really reached the port. Prints it as "0xHH".
//   peek-register inb [ADDRESS]   as root, also while another process holds the port (at 0x378
//                                 unless ADDRESS says another)
//   peek-register ppdev DEVICE    once the port is free: claims it, not exclusively, for PPRDATA

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned short kDataRegister = 0x378;

int Fail(const char* what)
{
    std::fprintf(stderr, "peek-register: %s: %s\n", what, std::strerror(errno));
    return 1;
}

int ByInstruction()
{
    if (ioperm(kDataRegister, 1, 1) != 0)
        return Fail("ioperm");
    std::printf("0x%02X\n", inb(kDataRegister));
    return 0;
}

int ThroughPpdev(const char* device)
{
    const int fd = open(device, O_RDWR);
    if (fd < 0)
        return Fail(device);
    if (ioctl(fd, PPCLAIM) != 0)
        return Fail("PPCLAIM");
    unsigned char data = 0;
    if (ioctl(fd, PPRDATA, &data) != 0)
        return Fail("PPRDATA");
    ioctl(fd, PPRELEASE);
    close(fd);
    std::printf("0x%02X\n", data);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string way = argc > 1 ? argv[1] : "";
    if (way == "inb" && (argc == 2 || argc == 3)) {
        if (argc == 3)
            kDataRegister = static_cast<unsigned short>(std::strtoul(argv[2], nullptr, 0));
        return ByInstruction();
    }
    if (way == "ppdev" && argc == 3)
        return ThroughPpdev(argv[2]);
    std::fprintf(stderr, "usage: peek-register inb [ADDRESS] | peek-register ppdev DEVICE\n");
    return 2;
}
