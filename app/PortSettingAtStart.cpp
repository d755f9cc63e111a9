#include "PortSettingAtStart.h"

#include "relay/PortSetting.h"
#include "toolkit/Forms.h"

bool ConfigurePortAtStart(int argc, char** argv)
{
    try {
        ConfigurePortAddress(argc, argv);
        return true;
    } catch (const SettingError& error) {
        // The message needs the toolkit; where it cannot start, the terminal still has it.
        try {
            Application->Initialize();
        } catch (const Exception&) {
        }
        Application->ShowException(error);
        return false;
    }
}
