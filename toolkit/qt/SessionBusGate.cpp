#include "toolkit/qt/SessionBusGate.h"

#include "toolkit/qt/QtSymbol.h"

#include <QDBusConnection>
#include <QString>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace {

enum class Decision { Undecided, Allowed, Refused };
std::atomic<Decision> decision{Decision::Undecided};

using SessionBusFunction = QDBusConnection (*)();

// Qt's own sessionBus(), the next definition after this program's.
SessionBusFunction QtSessionBus()
{
    static const auto function =
        reinterpret_cast<SessionBusFunction>(QtSymbol(RTLD_NEXT, "_ZN15QDBusConnection10sessionBusEv", "Qt_6"));
    return function;
}

} // namespace

void AllowSessionBus(bool allowed)
{
    decision = allowed ? Decision::Allowed : Decision::Refused;
}

// Defined here, this program's definition is the one Qt's libraries call (the linker exports it:
// see the toolkit's CMakeLists.txt). An empty name gives a connection that is not connected
// without creating Qt's connection manager, so no thread starts.
QDBusConnection QDBusConnection::sessionBus()
{
    if (decision.load() == Decision::Refused)
        return QDBusConnection(QString());
    if (const SessionBusFunction qt = QtSessionBus())
        return qt();
    std::fprintf(stderr, "Los lectores de pantalla no encontrarán la consola: no se ha hallado en Qt la función "
                         "QDBusConnection::sessionBus.\n");
    return QDBusConnection(QString());
}
