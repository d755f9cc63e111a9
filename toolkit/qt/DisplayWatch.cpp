#include "toolkit/qt/DisplayWatch.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <poll.h>
#include <pthread.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <atomic>
#include <csignal>
#include <ctime>

namespace {

std::atomic<bool> watching{false};

// One watch for the life of the program, in static storage: it may still run while the process
// exits.
struct Watch {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    void (*answered)() = nullptr;
    QPointer<QWidget> widget; // read only on the user-interface thread
    pthread_t thread{};
    bool started = false;
} watch;

void Pause(long ms)
{
    const timespec pause{ms / 1000, (ms % 1000) * 1'000'000};
    nanosleep(&pause, nullptr);
}

// Closes the window on the user-interface thread: its close handling runs as for the operator.
void CloseOnTheLoop(const QPointer<QWidget>& widget)
{
    QMetaObject::invokeMethod(
        qApp,
        [widget] {
            if (widget)
                widget->close();
        },
        Qt::QueuedConnection);
}

void* Watcher(void*)
{
    Watch* const watch = &::watch;
    const int fd = xcb_get_file_descriptor(watch->connection);
    while (watching.load() && !xcb_connection_has_error(watch->connection)) {
        // The window's attributes: any answer shows that the server runs, and an error that the
        // window has gone.
        const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(watch->connection, watch->window);
        xcb_flush(watch->connection);
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // A server that does not answer is waited for as long as it takes: the watchdog counts the
        // time.
        while (watching.load() && !xcb_poll_for_reply(watch->connection, cookie.sequence, &reply, &error)) {
            if (xcb_connection_has_error(watch->connection))
                return nullptr;
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, 100);
        }
        if (!watching.load())
            break;
        watch->answered();
        const bool gone = error && error->error_code == XCB_WINDOW;
        free(reply);
        free(error);
        if (gone) {
            watching.store(false);
            CloseOnTheLoop(watch->widget);
            break;
        }
        Pause(400);
    }
    return nullptr;
}

} // namespace

void WatchDisplay(QWidget* window, void (*answered)())
{
    if (!answered || QGuiApplication::platformName() != "xcb" || watching.load())
        return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    watch.connection = connection;
    watch.window = static_cast<xcb_window_t>(window->winId());
    watch.answered = answered;
    watch.widget = window;
    watching.store(true);
    // Every signal blocked: the program's signals go to the threads that answer them.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    watch.started = pthread_create(&watch.thread, nullptr, Watcher, nullptr) == 0;
    if (!watch.started) {
        watching.store(false);
        xcb_disconnect(connection);
        watch.connection = nullptr;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void StopWatchingDisplay()
{
    watching.store(false);
    if (!watch.started)
        return;
    // The thread looks at `watching` at least every tenth of a second; one held up in the server's
    // socket is left to end with the process.
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 1;
    if (pthread_timedjoin_np(watch.thread, nullptr, &until) == 0) {
        xcb_disconnect(watch.connection);
        watch.connection = nullptr;
    }
    watch.started = false;
}
