#include "relay/PortErrors.h"
#include "relay/RelayUser.h"

#include "relay/CommandTable.h"

#include <cstdio>

namespace remedy {
std::string JoinGroupLp(const std::string& user)
{
    const std::string name = user.empty() ? kUserPlaceholder : user;
    const std::string who = user.empty() ? "al usuario de " + std::string(TheRelayUser().called) : "al usuario «" + user + "»";
    return "Pida al técnico que añada " + who + " al grupo lp (sudo adduser " + name +
           " lp); después, cierre la sesión, vuelva a entrar y abra " + std::string(TheRelayUser().called) + " de nuevo.";
}
const char* const LoadPpdev =
    "Pida al técnico que cargue el módulo ppdev del núcleo (sudo modprobe ppdev); después, vuelva a intentarlo.";
const char* const FreeFromOtherDriver =
    "Cierre el otro programa que usa el puerto paralelo, o pida al técnico que descargue el controlador de "
    "impresora (sudo modprobe -r lp); después, vuelva a intentarlo.";
const char* const UnloadLp =
    "Pida al técnico que descargue el controlador de impresora (sudo modprobe -r lp) y que impida que se cargue "
    "al arrancar el equipo (una línea «install lp /bin/true» en /etc/modprobe.d/sin-lp.conf); después, vuelva a "
    "intentarlo.";
const char* const CloseOtherProgram =
    "Cierre la otra consola o el otro programa que usa el puerto paralelo; después, vuelva a intentarlo.";
const char* const CheckCable =
    "Compruebe que el cable del puerto paralelo está bien conectado y que la placa de relés tiene alimentación.";
const char* const CheckPort = "Pida al técnico que compruebe el puerto paralelo del equipo; después, vuelva a intentarlo.";
const char* const CheckCableAndCard =
    "Compruebe el cable del puerto paralelo, la tarjeta del puerto y la alimentación de la placa de relés.";
const char* const NextOrderReopens = "Cuando el puerto vuelva, la consola lo abre de nuevo en la orden siguiente.";
} // namespace remedy

std::string HexAddress(std::uint16_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

namespace {

// True after every refusal: the port was not opened yet (the relays are as the PC's start-up
// left them) or is no longer answering, so the relays may be in any state, a motion included.
const char* const kRelaysUnknown =
    "No se sabe qué relés están activados: si la máquina sigue moviéndose, pulse la parada de emergencia de la "
    "máquina.";

// A motion as the operator calls it.
const char* MotionInWords(MachineCommand motion)
{
    switch (motion) {
    case MachineCommand::TraccionDerecha: return "la tracción a la derecha";
    case MachineCommand::TraccionIzquierda: return "la tracción a la izquierda";
    case MachineCommand::Adelante: return "el avance hacia adelante";
    case MachineCommand::Atras: return "el avance hacia atrás";
    case MachineCommand::SubirBrazo: return "la subida del brazo";
    case MachineCommand::BajarBrazo: return "la bajada del brazo";
    case MachineCommand::AbreGarra: return "la apertura de la garra";
    case MachineCommand::CierraGarra: return "el cierre de la garra";
    case MachineCommand::Paro: return "la parada";
    }
    return "la orden";
}

// What did not happen: the stop or all-off (a 0) that did not reach the relays, or the motion
// that did not start.
std::string NotDone(const std::optional<std::uint8_t>& pattern)
{
    if (!pattern)
        return "No se ha podido abrir el puerto paralelo";
    if (*pattern == 0)
        return "No se han podido apagar los relés";
    if (const auto command = CommandWithCode(*pattern))
        return std::string("No se ha puesto en marcha ") + MotionInWords(*command);
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", *pattern);
    return std::string("No se ha podido escribir ") + byte + " en los relés";
}

} // namespace

ErrorParts PortErrorParts(const PortRefusal& refusal)
{
    std::string detail = refusal.call;
    if (refusal.error != 0)
        detail += ": " + SystemErrorText(refusal.error);
    return {NotDone(refusal.pattern) + ": " + refusal.reason + ".", kRelaysUnknown, refusal.remedy,
            refusal.whileRunning, detail};
}

PortError::PortError(const PortRefusal& refusal) : Exception(PortErrorParts(refusal)), refusal_(refusal) {}

void PortError::RaiseFor(std::uint8_t pattern) const
{
    PortRefusal refusal = refusal_;
    refusal.pattern = pattern;
    throw PortError(refusal);
}

void PortGoneError::RaiseFor(std::uint8_t pattern) const
{
    PortRefusal refusal = Refusal();
    refusal.pattern = pattern;
    throw PortGoneError(refusal);
}

void ThrowPortError(const PortRefusal& refusal)
{
    throw PortError(refusal);
}

void ThrowPortGone(const PortRefusal& refusal)
{
    throw PortGoneError(refusal);
}

void ThrowNotTheRelayPort(std::uint16_t port, const std::string& relayPort)
{
    ThrowPortError({std::string(TheRelayUser().called) + " solo maneja el puerto de relés " + relayPort + ", no " + HexAddress(port),
                    remedy::CheckPort, "escritura en " + HexAddress(port), 0});
}
