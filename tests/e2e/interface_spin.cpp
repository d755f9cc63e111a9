// A library to preload into the console: from the moment the file named by INTERFACE_SPIN_FILE
// exists, the interface thread, the next time its event loop waits for events, spins instead and
// never waits again, as a handler caught in an endless loop would. Just before, it writes the
// time it begins (seconds since the epoch, with microseconds) into INTERFACE_SPIN_FILE.started.

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool ShouldSpin()
{
    const char* file = std::getenv("INTERFACE_SPIN_FILE");
    return file && syscall(SYS_gettid) == getpid() && access(file, F_OK) == 0;
}

[[noreturn]] void Spin()
{
    char path[4096];
    std::snprintf(path, sizeof path, "%s.started", std::getenv("INTERFACE_SPIN_FILE"));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (FILE* started = std::fopen(path, "w")) {
        std::fprintf(started, "%lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
        std::fclose(started);
    }
    for (;;)
        asm volatile("" ::: "memory");
}

} // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout)
{
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const auto real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    if (ShouldSpin())
        Spin();
    return real(fds, count, timeout);
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    using Ppoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
    static const auto real = reinterpret_cast<Ppoll>(dlsym(RTLD_NEXT, "ppoll"));
    if (ShouldSpin())
        Spin();
    return real(fds, count, timeout, mask);
}
