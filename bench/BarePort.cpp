/*
 * Drives a parallel port's data lines through Linux ppdev. An opening call must come before the
 * first write, since it leaves the claimed descriptor in `port`.
 */
#include "BarePort.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

int port = -1;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bare port: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void Claim(const std::string& device)
{
    port = open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (port < 0)
        Fail(("open " + device).c_str());
    // PPEXCL only marks the descriptor; PPCLAIM then acts on it, so this order matters.
    if (ioctl(port, PPEXCL) != 0)
        Fail("PPEXCL");
    if (ioctl(port, PPCLAIM) != 0)
        Fail("PPCLAIM");
}

} // namespace

void BarePortOpen()
{
    Claim("/dev/parport0");
}

void BarePortOpenAt(unsigned long address)
{
    // base-addr holds the base and the extended base in decimal: "888\t1912\n".
    for (int n = 0; n < 16; ++n) {
        const std::string name = "parport" + std::to_string(n);
        std::ifstream base("/proc/sys/dev/parport/" + name + "/base-addr");
        unsigned long value = 0;
        // A missing parportN fails the read and is skipped; only the first number counts, so 888
        // matches address 0x378.
        if (base >> value && value == address) {
            Claim("/dev/" + name);
            return;
        }
    }
    // Fail prints errno, which a search without a match leaves meaningless.
    errno = ENODEV;
    Fail("no parallel port at that address");
}

void BarePortWrite(std::uint8_t byte)
{
    unsigned char data = byte;
    if (ioctl(port, PPWDATA, &data) != 0)
        Fail("PPWDATA");
}
