#include "toolkit/qt/SystemRequests.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace system_requests {

namespace {

// [0] is written by the signal handler, [1] read by the event loop.
int channel[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;
std::function<void(Request)> handler;

// The requests that have arrived and not yet been taken, one bit each. The handler notes its
// request here first and only then wakes the loop, so a full channel loses nothing: the bytes
// already in it wake the loop, which then takes every bit.
constexpr unsigned kEndBit = 1u << 0;
constexpr unsigned kSuspendBit = 1u << 1;
std::atomic<unsigned> pending{0};
std::atomic<void (*)(int)> endTold{nullptr};
static_assert(std::atomic<unsigned>::is_always_lock_free, "read and written by signal handlers");

// Signals whose default action would end the program without its all-off: each is a request
// to end. The real-time signals join them at Install.
constexpr int kEndSignals[] = {SIGTERM, SIGINT,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGPWR, SIGIO,   SIGSTKFLT};
// Signals whose default action would stop the program with the machine moving: Ctrl+Z, and a
// program in the background that reads from or (with `stty tostop`) writes to its terminal.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool IsStop(int signal)
{
    for (int stop : kStopSignals)
        if (signal == stop)
            return true;
    return false;
}

void OnSignal(int signal)
{
    const int saved = errno;
    pending.fetch_or(IsStop(signal) ? kSuspendBit : kEndBit);
    if (void (*told)(int) = endTold.load(); told && !IsStop(signal))
        told(signal);
    const unsigned char wake = 1;
    // Non-blocking: a full channel already holds a wake-up the loop has not read.
    [[maybe_unused]] const ssize_t written = write(channel[0], &wake, 1);
    errno = saved;
}

// Empties the channel without waiting, then takes what has been noted; an End outweighs a Suspend.
Request Drain()
{
    unsigned char bytes[256];
    while (read(channel[1], bytes, sizeof bytes) > 0) {
    }
    const unsigned taken = pending.exchange(0);
    if (taken & kEndBit)
        return Request::End;
    if (taken & kSuspendBit)
        return Request::Suspend;
    return Request::None;
}

// Answers `signal` from now on, unless the program's parent left it ignored (as `nohup` does
// with SIGHUP): that is the parent's decision, and such a signal does not end the program. Only
// SIGTERM is answered however it was left: it is how a log-out or a shut-down asks, and the
// SIGKILL that follows an unanswered one would leave the relays as they are.
void Answer(int signal, bool restart, sigset_t& answered)
{
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || (current.sa_handler == SIG_IGN && signal != SIGTERM))
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;
    if (sigaction(signal, &action, nullptr) == 0)
        sigaddset(&answered, signal);
}

} // namespace

void Install()
{
    if (channel[0] >= 0)
        return;
    // A message to a terminal or pipe that has gone is not an ending: its write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, channel) != 0)
        return; // the default actions stay: nothing is open yet that they could leave behind
    sigset_t answered;
    sigemptyset(&answered);
    for (int signal : kEndSignals)
        Answer(signal, true, answered);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        Answer(signal, true, answered);
    // Not restarted: a write to the terminal in the background would raise the signal again at
    // once, and the loop that suspends the program would never run.
    for (int signal : kStopSignals)
        Answer(signal, signal == SIGTSTP, answered);
    // A signal the parent blocked would wait for ever: the program answers it. Every thread
    // started from now on inherits this mask.
    pthread_sigmask(SIG_UNBLOCK, &answered, nullptr);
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

void TellEndRequests(void (*told)(int signal))
{
    endTold.store(told);
}

void SuspendNow()
{
    raise(SIGSTOP);
}

} // namespace system_requests
