#include "relay/SystemPort.h"

#include "relay/linux/PortChoice.h"
#include "relay/linux/SystemCalls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Root may take the port by direct I/O, past the kernel's driver and its exclusive claim: that
// is for the technician, and the terminal says so once, when the port is first opened at start.
void SayWhenRoot()
{
    static bool said = false;
    if (said || geteuid() != 0)
        return;
    said = true;
    std::fprintf(stderr,
                 "%s: Se ha iniciado como administrador (root): puede escribir en el puerto directamente, sin el "
                 "controlador del núcleo. Eso es solo para el técnico, con la alimentación de potencia de la "
                 "máquina cortada; el operador inicia la consola con su propio usuario, del grupo lp.\n",
                 program_invocation_short_name);
    std::fflush(stderr);
}

} // namespace

std::unique_ptr<PortOutput> OpenSystemRelayPort(std::uint16_t address)
{
    SayWhenRoot();
    return OpenRelayPort(LinuxSystemCalls(), address);
}
