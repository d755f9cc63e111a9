#include "relay/PortErrors.h"

#include "toolkit/Exception.h"

#include <cstdio>

namespace remedy {
const char* const JoinGroupLp =
    "Para usar el puerto sin ser administrador, añada su usuario al grupo lp "
    "(sudo adduser USUARIO lp) y vuelva a iniciar la sesión.";
const char* const LoadPpdev =
    "Cargue el módulo del núcleo para el puerto paralelo (sudo modprobe ppdev) y vuelva a iniciar la consola.";
const char* const FreeFromOtherDriver =
    "Otro controlador o programa está usando el puerto: cierre ese programa o descargue el controlador de "
    "impresora (sudo modprobe -r lp) y vuelva a iniciar la consola.";
const char* const UnloadLp =
    "Descargue el controlador de impresora (sudo modprobe -r lp) y vuelva a iniciar la consola.";
const char* const CloseOtherProgram =
    "Cierre la otra consola o el programa que está usando el puerto paralelo y vuelva a iniciar la consola.";
const char* const RelaysUnknown =
    "No se sabe qué relés están activados: si la máquina sigue moviéndose, corte su alimentación. "
    "Compruebe el cable y la placa de relés.";
const char* const CheckPort = "Compruebe el puerto paralelo y vuelva a iniciar la consola.";
} // namespace remedy

std::string HexAddress(std::uint16_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

void ThrowPortError(const std::string& whatFailed, int error, const std::string& remedy)
{
    std::string message = whatFailed;
    if (error != 0)
        message += ": " + SystemErrorText(error);
    message += ".\n" + remedy;
    throw Exception(message);
}

void ThrowNotTheRelayPort(std::uint16_t port, const std::string& relayPort)
{
    ThrowPortError("No hay acceso al puerto " + HexAddress(port) + ": la consola solo maneja el puerto de relés " +
                       relayPort,
                   0, remedy::CheckPort);
}
