#pragma once

// Qt's accessibility bridge connects to the session bus as soon as the first widget tells of a
// change, whether or not any assistive tool will ever listen: that starts Qt's D-Bus thread,
// opens a socket to the bus (or, with no bus, starts dbus-launch) and waits for the bus's answers
// before the window can show. Nothing else in the console uses the session bus. The gate
// answers Qt's QDBusConnection::sessionBus() with no connection unless the bus is allowed; until
// it is decided, the bus is Qt's as always.
void AllowSessionBus(bool allowed);
