/*
 * Turns a port refusal into the Spanish message shown to the operator: what was not done and why,
 * what to do at once for safety, the remedy and the technical detail. PortErrorParts assembles
 * these, choosing the words by the byte that was to be written, and the PortError constructor
 * hands them to Exception while keeping the refusal. Because the refusal is kept, RaiseFor can
 * word the same failure again for another byte. The remedy and safety texts are constants, or are
 * built from a user name or driver list.
 */
#include "relay/PortErrors.h"
#include "relay/RelayUser.h"

#include "relay/CommandTable.h"

#include <cstdio>

namespace remedy {
std::string JoinGroupLp(const std::string& user)
{
    // Without a user name the command shows the placeholder, while the sentence speaks of the user
    // of the running program.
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
// The port given up is opened afresh by the next order: a PARO first, so that no motion is the
// first byte the port takes again.
const char* const WhenThePortIsBack = "Cuando el puerto vuelva, pulse primero un PARO.";

std::string UnloadDrivers(const std::vector<std::string>& drivers)
{
    std::string named, modules;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        // The last name is joined with " y " and earlier ones with a comma: three drivers read
        // «a», «b» y «c».
        if (i > 0)
            named += i + 1 == drivers.size() ? " y " : ", ";
        named += "«" + drivers[i] + "»";
        // A driver registers on the port under its module's name, numbered for its device:
        // "plip0" is the module plip.
        std::string module = drivers[i];
        while (!module.empty() && module.back() >= '0' && module.back() <= '9')
            module.pop_back();
        // A name made only of digits would be stripped to nothing, so it goes into the command
        // whole.
        modules += " " + (module.empty() ? drivers[i] : module);
    }
    // Only a list of exactly one gets the singular. An empty list would give a plural sentence
    // without names, so pass at least one driver.
    const bool one = drivers.size() == 1;
    return "Pida al técnico que descargue " + std::string(one ? "el controlador" : "los controladores") +
           " del núcleo " + named + " (sudo modprobe -r" + modules + ") y que impida que se " +
           (one ? "cargue" : "carguen") + " al arrancar el equipo; después, vuelva a intentarlo.";
}
} // namespace remedy

namespace safety {
const char* const AtStart =
    "No conecte la potencia de la máquina; si ya la tiene y se mueve, pulse la parada de emergencia.";
const char* const StopNotWritten =
    "La máquina puede seguir en marcha: pulse la parada de emergencia. No la desenclave hasta que un PARO haya "
    "llegado al puerto o se haya desconectado la placa de relés.";
const char* const OrderNotWritten = "Si la máquina se mueve, pulse la parada de emergencia.";
const char* const UseTheHoldersStops =
    "Para parar la máquina, use los botones PARO de la consola que tiene el puerto y ciérrela con «Salir» (en la "
    "prueba de cableado, «Apagar» y el cierre de su ventana).";
} // namespace safety

std::string HexAddress(std::uint16_t address)
{
    // The longest result, "0xFFFF", takes seven bytes with its terminator. Addresses are not
    // padded: 0x378 reads "0x378".
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

namespace {

// What to do now: the console cannot see the relays, only what the port holds. A 0 that did not
// reach the port leaves whatever ran before; any other byte may have left the one before it.
const char* SafetyFor(const std::optional<std::uint8_t>& pattern)
{
    return pattern && *pattern == 0 ? safety::StopNotWritten : safety::OrderNotWritten;
}

// What did not happen: the stop or all-off (a 0) that did not reach the port, or the motion
// that did not start.
std::string NotDone(const std::optional<std::uint8_t>& pattern)
{
    if (!pattern)
        return "No se ha podido abrir el puerto paralelo";
    // Tested before the table lookup, because 0x00 is also the code of Paro and would otherwise be
    // worded as a motion that did not start.
    if (*pattern == 0)
        return "No se han podido apagar los relés";
    // For 0x33 the lookup finds Adelante, and the text ends in "el avance hacia adelante".
    if (const auto command = CommandWithCode(*pattern))
        return std::string("No se ha puesto en marcha ") + std::string(EntryOf(*command).words);
    // A byte that is no command's code, such as 0x01, has no words in the table and is named by
    // its value.
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", *pattern);
    return std::string("No se ha podido escribir ") + byte + " en los relés";
}

} // namespace

ErrorParts PortErrorParts(const PortRefusal& refusal)
{
    std::string detail = refusal.call;
    // An error of 0 means that no system call failed, as when a read-back shows the wrong byte;
    // the detail is then the call alone.
    if (refusal.error != 0)
        detail += ": " + SystemErrorText(refusal.error);
    // A safety text brought by the refusal replaces both defaults: the one chosen by the byte and
    // the one for start-up.
    const bool known = !refusal.safety.empty();
    return {NotDone(refusal.pattern) + ": " + refusal.reason + ".",
            known ? refusal.safety : SafetyFor(refusal.pattern),
            refusal.remedy,
            refusal.whileRunning,
            detail,
            known ? refusal.safety : safety::AtStart};
}

PortError::PortError(const PortRefusal& refusal) : Exception(PortErrorParts(refusal)), refusal_(refusal) {}

void PortError::RaiseFor(std::uint8_t pattern) const
{
    // The copy leaves this exception's own refusal untouched. The new exception builds its text
    // afresh, so a refusal without a byte, raised for 0, changes from "No se ha podido abrir el
    // puerto paralelo" to "No se han podido apagar los relés" and, unless it brings its own safety
    // text, tells the operator to press the emergency stop.
    PortRefusal refusal = refusal_;
    refusal.pattern = pattern;
    throw PortError(refusal);
}

void PortGoneError::RaiseFor(std::uint8_t pattern) const
{
    // Done here again because PortError::RaiseFor would throw a plain PortError, and a handler for
    // PortGoneError would no longer match.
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
    // The reason names both the relay port and the address that was asked for, and the 0 marks a
    // refusal made by the program itself.
    ThrowPortError({std::string(TheRelayUser().called) + " solo maneja el puerto de relés " + relayPort + ", no " + HexAddress(port),
                    remedy::CheckPort, "escritura en " + HexAddress(port), 0});
}
