#include "relay/win32/WindowsRemedies.h"

namespace remedy {
const char* const InstallDriverLibrary =
    "Pida al técnico que instale la biblioteca del controlador de puertos inpout32.dll en su versión de 32 bits: "
    "que la copie junto a control-grua.exe (o en C:\\Windows\\SysWOW64 en un Windows de 64 bits, "
    "C:\\Windows\\System32 en uno de 32) y que ejecute la consola una vez como administrador para que instale su "
    "controlador. Después, vuelva a iniciar la consola.";
const char* const RunOnceAsAdministrator =
    "Pida al técnico que ejecute la consola una vez como administrador (botón derecho sobre control-grua.exe, "
    "«Ejecutar como administrador») para que la biblioteca instale su controlador; después, vuelva a iniciarla de "
    "forma normal.";
const char* const DriverRefusedByWindows =
    "Windows no deja funcionar el controlador de la biblioteca. Pida al técnico que compruebe en Seguridad de Windows, "
    "«Seguridad del dispositivo», «Aislamiento del núcleo», que la integridad de memoria no lo bloquea, y que "
    "Windows no exige una firma de controladores que este no tiene; después instale el controlador con el "
    "instalador que trae la biblioteca (InstallDriver.exe, como administrador) y vuelva a iniciar la consola.";
const char* const IfAdministratorDidNotHelp =
    "Si ya se hizo y este mensaje vuelve, es Windows quien rechaza el controlador: pida al técnico que inicie la "
    "consola como administrador, y el mensaje le dirá qué comprobar.";
} // namespace remedy
