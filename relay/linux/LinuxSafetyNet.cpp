#include "relay/SafetyNet.h"

#include "relay/PortErrors.h"
#include "relay/SafetyNetState.h"
#include "toolkit/RealTimePriorities.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Everything the handlers read is a lock-free atomic: a signal may arrive at any instruction.
std::atomic<int> heldFd{-1};
std::atomic<std::uint16_t> heldAddress{0};
std::atomic<void (*)()> heldWriteZero{nullptr};
std::atomic<pid_t> grantedThread{0};
// The direct I/O address the net's own threads may write: the kernel copies a thread's port
// rights to the threads it starts afterwards, so threads started once the right was granted hold
// it too (0: they were started before, or on a port reached through the kernel's driver).
std::atomic<std::uint16_t> netThreadsAddress{0};
std::atomic<pid_t> watchdogThread{0};
std::atomic<pid_t> writerThread{0};
using safety_net::detail::mayBeOn;
std::atomic<bool> exitHookRegistered{false};

// Where the port can be opened afresh after it was given up; written only outside handlers,
// and read only while `reopenKnown` is set.
char reopenPath[256];
std::atomic<bool> reopenKnown{false};

// Faults, and the resource limits a process meets (CPU time, file size): each ends the program
// with its 0 on the port first. A debugger's breakpoint and a system-call filter's refusal are
// faults too.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
// Of these, the ones the kernel delivers as the default action whatever the disposition (a fault
// in the code, abort) are always answered; a limit the parent left ignored stays ignored (the
// call that went over the limit fails instead).
bool AlwaysAnswered(int signal)
{
    return signal != SIGXCPU && signal != SIGXFSZ;
}

// How long the net waits: for a write of the program under way on another thread, and for its
// own write, each time in pauses of 5 ms. A write that does not come back in time (a driver
// or a library wrapping it that hangs) does not keep the process from ending.
constexpr int kPausesForWriters = 400; // 2 s: longer than the slowest write the board makes
constexpr int kPausesForOwnWrite = 200; // 1 s

// A stack overflow leaves no room for the handler on the thread's own stack.
alignas(16) char alternateStack[64 * 1024];

pid_t ThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The first steps of each of the net's threads: a name that tells it apart in the system's
// listings (at most 15 characters; set from the thread itself, with no file call), and a priority
// that is never handed on: whatever it might start runs at the normal policy.
void BeginNetThread(const char* name)
{
    prctl(PR_SET_NAME, name);
    int policy = 0;
    sched_param priority{};
    if (pthread_getschedparam(pthread_self(), &policy, &priority) == 0 && policy != SCHED_OTHER)
        sched_setscheduler(0, policy | SCHED_RESET_ON_FORK, &priority);
}

// Opens the port afresh, claims it, puts 0 on it and gives it back: the port was given up when
// its device went away, and may have come back.
bool ReopenAndWriteZero()
{
    if (!reopenKnown.load())
        return false;
    const int fd = open(reopenPath, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char zero = 0;
    bool written = false;
    if (ioctl(fd, PPEXCL) == 0 && ioctl(fd, PPCLAIM) == 0) {
        written = ioctl(fd, PPWDATA, &zero) == 0;
        ioctl(fd, PPRELEASE);
    }
    close(fd);
    return written;
}

// The operations that put 0 on the port from any thread; returns whether one was made.
bool WriteZeroFromAnyThread()
{
    const int fd = heldFd.load();
    if (fd >= 0) {
        unsigned char zero = 0;
        return ioctl(fd, PPWDATA, &zero) == 0;
    }
    if (void (*writeZero)() = heldWriteZero.load()) {
        writeZero();
        return true;
    }
    if (heldAddress.load() != 0)
        return false; // direct I/O: only the granted thread can write
    return ReopenAndWriteZero();
}

// The writer: a thread of the net's own, with every signal blocked, that makes the net's write
// when asked, so that the asking handler can stop waiting after a bound.
int writerChannel[2] = {-1, -1};
std::atomic<unsigned> writesAsked{0};
std::atomic<unsigned> writesDone{0};
std::atomic<bool> lastWriteMade{false};

void* Writer(void*)
{
    writerThread.store(ThreadId());
    BeginNetThread("net-writer");
    for (;;) {
        unsigned char request;
        const ssize_t got = read(writerChannel[0], &request, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return nullptr;
        const unsigned asked = writesAsked.load();
        lastWriteMade.store(WriteZeroFromAnyThread());
        writesDone.store(asked);
    }
}

// Starts one of the net's own threads, with every signal blocked from its first instruction, so
// that no signal meant for the program is ever handled there. Where the system grants it, the
// thread runs from its first instruction at the net's real-time priority, above the interface's
// threads: an interface thread that spins at its own real-time priority on the same core would
// otherwise keep the watchdog and the writer waiting for as long as it spins. Where it is not
// granted, the thread starts with the normal policy.
bool StartNetThread(void* (*body)(void*))
{
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    pthread_attr_t outranking;
    bool started = false;
    if (pthread_attr_init(&outranking) == 0) {
        sched_param priority{};
        priority.sched_priority = kWatcherRealTimePriority;
        if (pthread_attr_setinheritsched(&outranking, PTHREAD_EXPLICIT_SCHED) == 0 &&
            pthread_attr_setschedpolicy(&outranking, SCHED_FIFO) == 0 &&
            pthread_attr_setschedparam(&outranking, &priority) == 0)
            started = pthread_create(&thread, &outranking, body, nullptr) == 0;
        pthread_attr_destroy(&outranking);
    }
    if (!started)
        started = pthread_create(&thread, nullptr, body, nullptr) == 0;
    if (started)
        pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

void StartWriter()
{
    if (pipe2(writerChannel, O_CLOEXEC) != 0)
        return;
    if (!StartNetThread(Writer)) {
        close(writerChannel[0]);
        close(writerChannel[1]);
        writerChannel[0] = writerChannel[1] = -1;
    }
}

// Whether this thread holds the right to write `address` by direct I/O.
bool MayWriteDirectly(std::uint16_t address)
{
    const pid_t self = ThreadId();
    if (self == grantedThread.load())
        return true;
    return address == netThreadsAddress.load() && (self == watchdogThread.load() || self == writerThread.load());
}

// Puts 0 on the port, waiting about a second at most; false when it was not made in time.
bool WriteZeroBounded()
{
    const std::uint16_t address = heldAddress.load();
#if defined(__i386__) || defined(__x86_64__)
    if (address != 0 && MayWriteDirectly(address)) {
        outw(0, address); // one instruction: it cannot hang
        return true;
    }
#endif
    if (address != 0 || writerChannel[1] < 0)
        return address == 0 && WriteZeroFromAnyThread();
    const unsigned asked = writesAsked.fetch_add(1) + 1;
    const unsigned char request = 1;
    if (write(writerChannel[1], &request, 1) != 1)
        return false;
    for (int i = 0; i < kPausesForOwnWrite; ++i) {
        if (writesDone.load() - asked < 0x80000000u) // done with this request or a later one
            return lastWriteMade.load();
        safety_net::detail::PauseBriefly();
    }
    return false;
}

// Set by the first handler of a crash; the net's 0 is then made once, by it.
std::atomic<bool> crashing{false};
std::atomic<bool> crashAnswered{false};

void DieBy(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Delivered at once with the default action when unblocked, even if the code the crash
    // interrupted had blocked every signal.
    syscall(SYS_tgkill, getpid(), ThreadId(), signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void OnCrash(int signal)
{
    const bool first = !crashing.exchange(true);
    if (first)
        safety_net::detail::TakeOverFromWriters(kPausesForWriters);
    const bool granted = heldAddress.load() != 0 && ThreadId() == grantedThread.load();
    if (mayBeOn.load() && (first || granted)) {
        if (WriteZeroBounded()) {
            mayBeOn.store(false);
        } else if (first && heldAddress.load() != 0 && !granted) {
            // Only the granted thread can write by direct I/O: hand the signal over and give it
            // a moment, then die here in any case.
            syscall(SYS_tgkill, getpid(), grantedThread.load(), signal);
            for (int i = 0; i < 50 && mayBeOn.load(); ++i)
                safety_net::detail::PauseBriefly();
        }
    }
    if (first) {
        if (mayBeOn.load())
            safety_net::detail::TellRelaysMayBeOn(safety_net::detail::kNotSwitchedOffInCrash);
        crashAnswered.store(true);
    } else
        // A second crash on another thread waits for the first to have made its 0.
        for (int i = 0; i < kPausesForWriters + kPausesForOwnWrite + 100 && !crashAnswered.load(); ++i)
            safety_net::detail::PauseBriefly();
    DieBy(signal);
}

// The watchdog: a thread of the net's own, with every signal blocked, that looks ten times a
// second at what the loop, the display and a request to end have told the net.
void* Watchdog(void*)
{
    watchdogThread.store(ThreadId());
    BeginNetThread("net-watchdog");
    for (;;) {
        const timespec look{0, 100'000'000};
        nanosleep(&look, nullptr);
        if (const int signal = safety_net::detail::WatchOnce(WriteZeroBounded)) {
            DieBy(signal);
            _exit(128 + signal); // a signal whose default would not end the process
        }
    }
}

void StartWatchdog()
{
    StartNetThread(Watchdog);
}

void OnExit()
{
    safety_net::detail::TakeOverFromWriters(kPausesForWriters);
    const bool reachable = heldFd.load() >= 0 || heldAddress.load() != 0 || heldWriteZero.load() || reopenKnown.load();
    safety_net::detail::SwitchOffAtExit(reachable, WriteZeroBounded);
}

// The crash signals this program answers: decided once, at start, from what the parent left.
sigset_t answeredCrashes;

// A process that was stopped (Ctrl+Z, SIGSTOP, a debugger) did not hang while it stood still.
void OnContinue(int)
{
    safety_net::detail::Continued();
}

void InstallHandlers()
{
    for (int signal : kCrashSignals) {
        if (!sigismember(&answeredCrashes, signal))
            continue;
        struct sigaction action {};
        action.sa_handler = OnCrash;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        sigaction(signal, &action, nullptr);
    }
}

// At the program's start, before main and so before any thread: every thread inherits the
// unblocked mask, and the handlers are in place from the first instruction of main.
struct InstalledAtStart {
    InstalledAtStart()
    {
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        sigaltstack(&stack, nullptr);
        sigemptyset(&answeredCrashes);
        for (int signal : kCrashSignals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && (current.sa_handler != SIG_IGN || AlwaysAnswered(signal)))
                sigaddset(&answeredCrashes, signal);
        }
        InstallHandlers();
        struct sigaction continuing {};
        continuing.sa_handler = OnContinue;
        sigfillset(&continuing.sa_mask);
        continuing.sa_flags = SA_RESTART;
        sigaction(SIGCONT, &continuing, nullptr);
        sigset_t continue_;
        sigemptyset(&continue_);
        sigaddset(&continue_, SIGCONT);
        pthread_sigmask(SIG_UNBLOCK, &continue_, nullptr);
        // A crash signal the parent blocked would be held, or (for a fault) end the program at
        // once without its handler.
        pthread_sigmask(SIG_UNBLOCK, &answeredCrashes, nullptr);
    }
} installedAtStart;

} // namespace

namespace safety_net::detail {

void PauseBriefly()
{
    const timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
}

std::uint32_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

void TellRelaysMayBeOn(const char* outcome)
{
    const int saved = errno;
    const auto say = [](const char* text) {
        for (std::size_t left = std::strlen(text); left > 0;) {
            const ssize_t written = write(STDERR_FILENO, text, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            text += written;
            left -= std::size_t(written);
        }
    };
    say(program_invocation_short_name);
    say(": ");
    say(outcome);
    say("\n");
    say(safety::StopNotWritten);
    say("\n");
    errno = saved;
}

} // namespace safety_net::detail

namespace safety_net {

void Arm(const AllOffRoute& route)
{
    heldFd.store(route.ppdevFd);
    heldWriteZero.store(route.writeZero);
    grantedThread.store(ThreadId());
    heldAddress.store(route.directIoAddress);
    if (route.devicePath && std::strlen(route.devicePath) < sizeof reopenPath &&
        (!reopenKnown.load() || std::strcmp(route.devicePath, reopenPath) != 0)) {
        reopenKnown.store(false);
        std::strcpy(reopenPath, route.devicePath);
        reopenKnown.store(true);
    }
    if (!exitHookRegistered.exchange(true)) {
        // A library may have replaced a handler since the start (a test framework does).
        InstallHandlers();
        // The right of direct I/O, where that is the route, was granted to this thread before:
        // the threads started now inherit it.
        netThreadsAddress.store(route.directIoAddress);
        StartWriter();
        StartWatchdog();
        // Registered after the port's holder exists, so it runs before the port is given back.
        std::atexit(OnExit);
    }
}

void Disarm()
{
    heldFd.store(-1);
    heldWriteZero.store(nullptr);
    heldAddress.store(0);
}

} // namespace safety_net
