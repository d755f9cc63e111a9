#include "toolkit/qt/LeanStartUp.h"

#include "toolkit/qt/AccessibilityWanted.h"
#include "toolkit/qt/SessionBusGate.h"

#include <QCoreApplication>
#include <QStringList>

void LeanBeforeQtStarts()
{
    // A name that no plugin answers to: Qt then loads no input-method plugin at all (left empty,
    // the platform would load its compose plugin).
    qputenv("QT_IM_MODULE", "none");
}

void LeanAfterQtStarted()
{
    // The platform plugin (and its theme) are loaded by now; the rest of the window is the
    // toolkit's own or built into Qt's libraries.
    QCoreApplication::setLibraryPaths({});
    // Connected to the display now, so its root window can be asked; no widget exists yet, so
    // Qt's accessibility bridge has not asked for the session bus.
    AllowSessionBus(AccessibilityWanted(ReadAccessibilitySigns()));
}
