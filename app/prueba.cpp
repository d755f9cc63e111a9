// The wiring check's process entry: initialise the toolkit, create the window (whose creation
// switches every relay off), and run the event loop until the window closes.

#include "relay/RelayUser.h"
#include "toolkit/Forms.h"
#include "wiring/Prueba.h"

#include "PortSettingAtStart.h"
#include "relay/PortSetting.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // The port's messages speak of the wiring check, not of the console.
    SetRelayUser({"la prueba de cableado", "control-grua-prueba"});
    TApplication application({"control-grua-prueba", "La prueba de cableado"});
    if (!ConfigurePortAtStart(argc, argv))
        return kBadSettingStatus;
    try {
        Application->Initialize();
        Application->CreateForm(prueba);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
        return EXIT_FAILURE;
    }
    return Application->ExitCode();
}
