#include "relay/PortErrors.h"

#include "toolkit/Exception.h"

#include <cstdio>

namespace remedy {
const char* const JoinGroupLp =
    "Para usar el puerto sin ser administrador, añada su usuario al grupo lp "
    "(sudo adduser USUARIO lp) y vuelva a iniciar la sesión.";
const char* const LoadPpdev =
    "Cargue el módulo del núcleo para el puerto paralelo (sudo modprobe ppdev) y vuelva a intentarlo.";
const char* const FreeFromOtherDriver =
    "Otro controlador o programa está usando el puerto: cierre ese programa o descargue el controlador de "
    "impresora (sudo modprobe -r lp) y vuelva a intentarlo.";
const char* const UnloadLp = "Descargue el controlador de impresora (sudo modprobe -r lp) y vuelva a intentarlo.";
const char* const CloseOtherProgram =
    "Cierre la otra consola o el programa que está usando el puerto paralelo y vuelva a intentarlo.";
const char* const CheckCable = "Compruebe el cable y la placa de relés.";
const char* const CheckPort = "Compruebe el puerto paralelo y vuelva a intentarlo.";
const char* const NextPressReopens =
    "Compruebe el cable, la tarjeta del puerto y la placa de relés: la próxima orden vuelve a abrir el puerto.";
} // namespace remedy

std::string HexAddress(std::uint16_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

namespace {

// True after every refusal: the port was not opened yet (the relays are as the PC's start-up
// left them) or is no longer answering, so the relays may be in any state.
const char* const kRelaysUnknown =
    "No se sabe qué relés están activados: si la máquina sigue moviéndose, corte su alimentación.";

} // namespace

std::string PortErrorMessage(const PortRefusal& refusal)
{
    std::string detail = refusal.call;
    if (refusal.error != 0)
        detail += ": " + SystemErrorText(refusal.error);
    return "No se han podido cambiar los relés: " + refusal.reason + ".\n" + refusal.remedy + "\n" + kRelaysUnknown +
           "\nDetalle técnico: " + detail + ".";
}

void ThrowPortError(const PortRefusal& refusal)
{
    throw Exception(PortErrorMessage(refusal));
}

void ThrowPortGone(const PortRefusal& refusal)
{
    throw PortGoneError(PortErrorMessage(refusal));
}

void ThrowNotTheRelayPort(std::uint16_t port, const std::string& relayPort)
{
    ThrowPortError({"la consola solo maneja el puerto de relés " + relayPort + ", no " + HexAddress(port),
                    remedy::CheckPort, "escritura en " + HexAddress(port), 0});
}
