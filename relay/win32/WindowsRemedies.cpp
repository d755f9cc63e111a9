/*
 * Builds the Spanish advice shown when the port driver library or its driver can't be used. The
 * program's names are fetched from TheRelayUser() on each call, so the same sentences serve
 * whichever program drives the relays.
 */
#include "relay/win32/WindowsRemedies.h"

#include "relay/RelayUser.h"

namespace remedy {
namespace {

// Goes into the middle of sentences, after "ejecute" or "iniciar", so `called` has to read
// naturally there.
std::string Who()
{
    return TheRelayUser().called;
}

std::string Exe()
{
    return std::string(TheRelayUser().name) + ".exe";
}

} // namespace

std::string InstallDriverLibrary()
{
    // SysWOW64 is right for 64-bit Windows: its 32-bit DLLs live there, while System32 holds the
    // 64-bit ones.
    return "Pida al técnico que instale la biblioteca del controlador de puertos inpout32.dll en su versión de 32 "
           "bits: que la copie junto a " + Exe() + " (o en C:\\Windows\\SysWOW64 en un Windows de 64 bits, "
           "C:\\Windows\\System32 en uno de 32) y que ejecute " + Who() + " una vez como administrador para que "
           "instale su controlador. Después, vuelva a iniciar " + Who() + ".";
}

std::string RunOnceAsAdministrator()
{
    return "Pida al técnico que ejecute " + Who() + " una vez como administrador (botón derecho sobre " + Exe() +
           ", «Ejecutar como administrador») para que la biblioteca instale su controlador; después, vuelva a "
           "iniciarla de forma normal.";
}

std::string DriverRefusedByWindows()
{
    return "Windows no deja funcionar el controlador de la biblioteca. Pida al técnico que compruebe en Seguridad de "
           "Windows, «Seguridad del dispositivo», «Aislamiento del núcleo», que la integridad de memoria no lo "
           "bloquea, y que Windows no exige una firma de controladores que este no tiene; después instale el "
           "controlador con el instalador que trae la biblioteca (InstallDriver.exe, como administrador) y vuelva a "
           "iniciar " + Who() + ".";
}

std::string IfAdministratorDidNotHelp()
{
    // "Si ya se hizo" points back to the administrator run, so this text makes sense only behind
    // that advice.
    return "Si ya se hizo y este mensaje vuelve, es Windows quien rechaza el controlador: pida al técnico que inicie " +
           Who() + " como administrador, y el mensaje le dirá qué comprobar.";
}
} // namespace remedy
