#include "toolkit/qt/SystemRequests.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace system_requests {

namespace {

// [0] is written by the signal handler, [1] read by the event loop.
int channel[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;
std::function<void(Request)> handler;

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Non-blocking: a flood of signals fills the channel and the rest are dropped, which loses
    // nothing, since one request to end is as good as many.
    [[maybe_unused]] const ssize_t written = write(channel[0], &byte, 1);
    errno = saved;
}

// Reads what has arrived without waiting; an End outweighs a Suspend.
Request Drain()
{
    Request request = Request::None;
    unsigned char bytes[64];
    ssize_t count;
    while ((count = read(channel[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            if (bytes[i] == SIGTSTP) {
                if (request == Request::None)
                    request = Request::Suspend;
            } else {
                request = Request::End;
            }
    return request;
}

} // namespace

void Install()
{
    if (channel[0] >= 0)
        return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, channel) != 0)
        return; // the default actions stay: nothing is open yet that they could leave behind
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals)
        sigaction(signal, &action, nullptr);
    sigaction(SIGTSTP, &action, nullptr);
}

Request TakePending()
{
    return channel[1] >= 0 ? Drain() : Request::None;
}

void Watch(std::function<void(Request)> handle)
{
    handler = std::move(handle);
    if (notifier || channel[1] < 0)
        return;
    notifier = new QSocketNotifier(channel[1], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        const Request request = Drain();
        if (request != Request::None && handler)
            handler(request);
    });
}

void SuspendNow()
{
    raise(SIGSTOP);
}

} // namespace system_requests
