#include "relay/SafetyNet.h"

#include "relay/SafetyNetState.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace {

// Everything the handlers read is a lock-free atomic: a signal may arrive at any instruction.
std::atomic<int> heldFd{-1};
std::atomic<std::uint16_t> heldAddress{0};
std::atomic<pid_t> grantedThread{0};
using safety_net::detail::mayBeOn;
std::atomic<bool> installed{false};

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A stack overflow leaves no room for the handler on the thread's own stack.
alignas(16) char alternateStack[64 * 1024];

pid_t ThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// One operation that puts 0 on the port; returns whether it was made. The right to direct I/O
// belongs to the thread it was granted to: any other thread would fault on the instruction.
bool WriteZero()
{
    const int fd = heldFd.load();
    if (fd >= 0) {
        unsigned char zero = 0;
        return ioctl(fd, PPWDATA, &zero) == 0;
    }
    const std::uint16_t address = heldAddress.load();
#if defined(__i386__) || defined(__x86_64__)
    if (address != 0 && ThreadId() == grantedThread.load()) {
        outw(0, address);
        return true;
    }
#else
    (void)address;
#endif
    return false;
}

void DieBy(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal); // delivered with the default action once the handler returns
}

void OnCrash(int signal)
{
    if (mayBeOn.load()) {
        if (WriteZero()) {
            mayBeOn.store(false);
        } else if (heldAddress.load() != 0 && grantedThread.load() != ThreadId()) {
            // Only the granted thread can write by direct I/O: hand the signal over and give it
            // a moment, then die here in any case.
            syscall(SYS_tgkill, getpid(), grantedThread.load(), signal);
            for (int i = 0; i < 50 && mayBeOn.load(); ++i) {
                const timespec pause{0, 4'000'000};
                nanosleep(&pause, nullptr);
            }
        }
    }
    DieBy(signal);
}

void OnExit()
{
    safety_net::detail::SwitchOffAtExit(heldFd.load() >= 0 || heldAddress.load() != 0, WriteZero);
}

void Install()
{
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    for (int signal : kCrashSignals) {
        struct sigaction action {};
        action.sa_handler = OnCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        sigaction(signal, &action, nullptr);
    }
    // Registered after the port's holder exists, so it runs before the port is given back.
    std::atexit(OnExit);
}

} // namespace

namespace safety_net {

void Arm(const AllOffRoute& route)
{
    heldFd.store(route.ppdevFd);
    grantedThread.store(ThreadId());
    heldAddress.store(route.directIoAddress);
    if (!installed.exchange(true))
        Install();
}

void Disarm()
{
    heldFd.store(-1);
    heldAddress.store(0);
}

} // namespace safety_net
