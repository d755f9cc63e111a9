#include "relay/SystemCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <set>

namespace {

// Capabilities belong to each thread, not to the process: the toolkit's threads, started before
// the port was opened, hold their own. Each thread drops its own on a signal; the caller waits.
std::atomic<int> threadsPending{0};
std::atomic<int> threadsFailed{0};

int DropInThisThread()
{
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return -1;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    return static_cast<int>(syscall(SYS_capset, &header, none));
}

void OnDropSignal(int)
{
    const int saved = errno;
    if (DropInThisThread() != 0)
        threadsFailed.fetch_add(1);
    threadsPending.fetch_sub(1);
    errno = saved;
}

std::set<pid_t> OtherThreads()
{
    std::set<pid_t> threads;
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            const pid_t tid = static_cast<pid_t>(std::atol(entry->d_name));
            if (tid > 0 && tid != self)
                threads.insert(tid);
        }
        closedir(tasks);
    }
    return threads;
}

// Returns 0, or -1 with errno set: ETIMEDOUT when a thread did not answer within a second.
int DropInEveryThread()
{
    if (DropInThisThread() != 0)
        return -1;
    const int signal = SIGRTMIN;
    struct sigaction action {}, previous {};
    action.sa_handler = OnDropSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &previous);
    threadsFailed.store(0);
    std::set<pid_t> done;
    int error = 0;
    // A thread may start another while this runs: look again until no new one turns up.
    for (int round = 0; round < 5 && error == 0; ++round) {
        std::set<pid_t> fresh;
        for (pid_t tid : OtherThreads())
            if (done.insert(tid).second)
                fresh.insert(tid);
        if (fresh.empty())
            break;
        for (pid_t tid : fresh) {
            threadsPending.fetch_add(1);
            if (syscall(SYS_tgkill, getpid(), tid, signal) != 0)
                threadsPending.fetch_sub(1); // it has ended meanwhile
        }
        for (int i = 0; i < 1000 && threadsPending.load() > 0; ++i) {
            const timespec pause{0, 1'000'000};
            nanosleep(&pause, nullptr);
        }
        if (threadsPending.load() > 0)
            error = ETIMEDOUT;
    }
    if (error == 0 && threadsFailed.load() > 0)
        error = EPERM;
    // A late answer must still find a handler: the old action comes back only once all answered.
    if (threadsPending.load() == 0)
        sigaction(signal, &previous, nullptr);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

class Linux final : public SystemCalls {
public:
    std::optional<std::string> ReadFile(const std::string& path) override
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        std::string contents;
        char buffer[256];
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
            contents.append(buffer, std::size_t(count));
        const int readError = errno;
        ::close(fd);
        if (count < 0) {
            errno = readError;
            return std::nullopt;
        }
        return contents;
    }

    std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override
    {
        DIR* folder = ::opendir(path.c_str());
        if (!folder)
            return std::nullopt;
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        const int readError = errno;
        ::closedir(folder);
        if (readError != 0) {
            errno = readError;
            return std::nullopt;
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    int Open(const std::string& path, int flags) override { return ::open(path.c_str(), flags | O_CLOEXEC); }

    int Ioctl(int fd, unsigned long request, void* argument) override { return ::ioctl(fd, request, argument); }

    int Close(int fd) override { return ::close(fd); }

    int IoPerm(unsigned long from, unsigned long count, int turnOn) override
    {
#if defined(__i386__) || defined(__x86_64__)
        return ::ioperm(from, count, turnOn);
#else
        (void)from;
        (void)count;
        (void)turnOn;
        errno = ENOSYS;
        return -1;
#endif
    }

    int DropCapabilities() override { return DropInEveryThread(); }

    void OutWord(std::uint16_t port, std::uint16_t value) override
    {
#if defined(__i386__) || defined(__x86_64__)
        ::outw(value, port);
#else
        (void)port;
        (void)value;
#endif
    }
};

} // namespace

SystemCalls& LinuxSystemCalls()
{
    // Never destroyed: the port is given back from a static destructor at exit, which may run
    // after any static of this file would have been destroyed.
    static Linux& calls = *new Linux;
    return calls;
}
