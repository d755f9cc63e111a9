#include "toolkit/qt/DisplayWake.h"

#include "toolkit/qt/XConnection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <poll.h>
#include <xcb/xcb.h>

namespace {

// Whether the connection has something that Qt's reading thread has not read yet (or has
// ended, which reads the same): then that thread is about to wake the interface anyway.
bool StillToRead(int fd)
{
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 0) != 0;
}

} // namespace

void WakeWithTheDisplay()
{
    static QPointer<QSocketNotifier> watching;
    xcb_connection_t* connection = ApplicationXConnection();
    if (watching || !connection)
        return;
    auto* application = QCoreApplication::instance();
    auto* dispatcher = QAbstractEventDispatcher::instance(application->thread());
    if (!dispatcher)
        return;
    const int fd = xcb_get_file_descriptor(connection);
    // Owned by the application, and gone with it.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, application);
    watching = notifier;
    // The descriptor stays readable until Qt's thread has read it: the interface, woken once,
    // stops waiting on it, and waits on it again only once nothing is left to read when it is
    // about to sleep. So it never spins while the reading thread is late, nor once the
    // connection has ended.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, connection] {
        notifier->setEnabled(false);
        if (xcb_connection_has_error(connection))
            notifier->deleteLater();
    });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier, [notifier, connection, fd] {
        if (!notifier->isEnabled() && !xcb_connection_has_error(connection) && !StillToRead(fd))
            notifier->setEnabled(true);
    });
}
