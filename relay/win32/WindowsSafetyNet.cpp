#include "relay/SafetyNet.h"

#include "relay/SafetyNetState.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

// Windows's last line of defence of the relays: an exception that nothing handles (the
// unhandled-exception filter runs on the crashing thread before the process dies), an abort
// (std::terminate included), and an exit from anywhere while a motion may run.

namespace {

std::atomic<void (*)()> heldWriteZero{nullptr};
using safety_net::detail::mayBeOn;
std::atomic<bool> installed{false};

bool WriteZero()
{
    void (*writeZero)() = heldWriteZero.load();
    if (!writeZero)
        return false;
    writeZero();
    return true;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*)
{
    if (mayBeOn.load() && WriteZero())
        mayBeOn.store(false);
    return EXCEPTION_CONTINUE_SEARCH; // the process dies as it would have
}

void OnAbort(int signal)
{
    if (mayBeOn.load() && WriteZero())
        mayBeOn.store(false);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void OnExit()
{
    safety_net::detail::SwitchOffAtExit(heldWriteZero.load() != nullptr, WriteZero);
}

void Install()
{
    SetUnhandledExceptionFilter(OnUnhandledException);
    std::signal(SIGABRT, OnAbort);
    // Registered after the port's holder exists, so it runs before the port is given back.
    std::atexit(OnExit);
}

} // namespace

namespace safety_net {

void Arm(const AllOffRoute& route)
{
    heldWriteZero.store(route.writeZero);
    if (!installed.exchange(true))
        Install();
}

void Disarm()
{
    heldWriteZero.store(nullptr);
}

} // namespace safety_net
