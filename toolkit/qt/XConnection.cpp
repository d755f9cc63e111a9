/*
 * Goes from application to X11 interface to connection, stopping at the first null.
 */
#include "toolkit/qt/XConnection.h"

#include <QGuiApplication>

xcb_connection_t* ApplicationXConnection()
{
    // A QCoreApplication without a GUI also casts to null.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
