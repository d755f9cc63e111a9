// The console's process entry: initialise the toolkit, create the window (whose creation
// switches every relay off), and run the event loop until the window closes.

#include "panel/Unit1.h"
#include "toolkit/Forms.h"

#include "PortSettingAtStart.h"
#include "relay/PortSetting.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    TApplication application;
    if (!ConfigurePortAtStart(argc, argv))
        return kBadSettingStatus;
    try {
        Application->Initialize();
        Application->CreateForm(fs);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
        // Nothing was switched off, or the window never came up: never report success.
        return EXIT_FAILURE;
    }
    return Application->ExitCode();
}
