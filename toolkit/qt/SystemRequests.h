#pragma once

#include <functional>

// The requests the system sends a desktop program as signals: to end (SIGTERM at log-out or
// shut-down, SIGINT and SIGQUIT from the terminal, SIGHUP when the terminal goes, and every other
// signal whose default action ends a program without a fault: SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGPWR, SIGIO, SIGSTKFLT and the real-time signals) and to suspend
// (SIGTSTP, Ctrl+Z; SIGTTIN and SIGTTOU, a program in the background using its terminal). The
// signal handler only notes the request; it is acted on in the event loop, on the
// user-interface thread, where the program's own handlers may run. SIGPIPE is ignored.
namespace system_requests {

enum class Request { None, End, Suspend };

// Catches the signals from now on, except those the parent left ignored (SIGTERM is caught all
// the same: a log-out's or shut-down's request must not be lost), and unblocks them.
// Called once, before any thread is started (threads inherit the signal mask) and before
// anything is opened that an ending must close; the default actions apply until then.
void Install();

// The requests that arrived while no event loop ran, oldest first; an End outweighs the rest.
Request TakePending();

// From now on, `handle` is called from the event loop for each request as it arrives. Needs the
// application object.
void Watch(std::function<void(Request)> handle);

// From now on tells `told`, from the signal handler, of each request to end as it arrives.
void TellEndRequests(void (*told)(int signal));

// Stops the process as SIGTSTP would have, until SIGCONT.
void SuspendNow();

} // namespace system_requests
