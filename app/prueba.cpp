// The wiring check's process entry: initialise the toolkit, create the window (whose creation
// switches every relay off), and run the event loop until the window closes.

#include "toolkit/Forms.h"
#include "wiring/Prueba.h"

#include <cstdlib>

int main()
{
    TApplication application;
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
