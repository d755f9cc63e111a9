#include "relay/linux/SystemCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <linux/securebits.h>
#include <sched.h>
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
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>

namespace {

// Capabilities belong to each thread, not to the process, and so do the bounding set, the
// securebits and the no-new-privileges flag: the toolkit's threads, started before the port was
// opened, hold their own. Each thread drops its own on a signal; the caller waits.
std::atomic<int> threadsPending{0};
std::atomic<int> threadsFailed{0};
// The highest capability this kernel knows, read once before any thread is asked to drop.
std::atomic<int> lastCapability{-1};
// The ids every thread takes before its capabilities go, when it is to leave root.
std::atomic<bool> leaveRoot{false};
std::atomic<unsigned> newUid{0};
std::atomic<unsigned> newGid{0};
// The step that failed first, in this thread or another: one of the names below.
std::atomic<const char*> failedStep{nullptr};
std::atomic<bool> failedElsewhere{false};

const char* const kBoundingStep = "prctl PR_CAPBSET_DROP";
const char* const kSecurebitsStep = "prctl PR_SET_SECUREBITS";
const char* const kNoNewPrivsStep = "prctl PR_SET_NO_NEW_PRIVS";
const char* const kAmbientStep = "prctl PR_CAP_AMBIENT_CLEAR_ALL";
const char* const kUserStep = "setresuid";
const char* const kCapsetStep = "capset";
const char* const kLastCapStep = "lectura de /proc/sys/kernel/cap_last_cap";
const char* const kThreadsStep = "señal a los demás hilos";

// Keeps the first failed step; returns -1 for the caller to pass on.
int FailedAt(const char* step)
{
    const char* none = nullptr;
    failedStep.compare_exchange_strong(none, step);
    return -1;
}

// Root and its children regain nothing: no capability comes back through execve (even of a
// set-user-ID or file-capability program), none is kept or raised across a change of user, and
// the bits themselves are locked.
constexpr unsigned long kLockedSecurebits = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                            SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED |
                                            SECBIT_NO_CAP_AMBIENT_RAISE | SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;

// Only system calls: it runs inside a signal handler. The bounding set and the securebits need
// CAP_SETPCAP, so they go before the sets are emptied.
int DropInThisThread()
{
    const int last = lastCapability.load();
    for (int capability = 0; capability <= last; ++capability)
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
            return FailedAt(kBoundingStep);
    if (prctl(PR_SET_SECUREBITS, kLockedSecurebits, 0, 0, 0) != 0)
        return FailedAt(kSecurebitsStep);
    // Ids belong to each thread as capabilities do, so the raw calls change this thread's alone
    // (the C library's wrappers would signal every thread from inside this handler). With the
    // securebits above, the change of user keeps the capabilities, which go just below.
    if (leaveRoot.load()) {
        const unsigned uid = newUid.load();
        const unsigned gid = newGid.load();
#if defined(SYS_setresuid32)
        // 32-bit x86: the plain calls take 16-bit ids.
        const long groups = SYS_setgroups32, setGid = SYS_setresgid32, setUid = SYS_setresuid32;
#else
        const long groups = SYS_setgroups, setGid = SYS_setresgid, setUid = SYS_setresuid;
#endif
        if (syscall(groups, 0, nullptr) != 0 || syscall(setGid, gid, gid, gid) != 0 ||
            syscall(setUid, uid, uid, uid) != 0)
            return FailedAt(kUserStep);
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return FailedAt(kNoNewPrivsStep);
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return FailedAt(kAmbientStep);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capset, &header, none) != 0)
        return FailedAt(kCapsetStep);
    return 0;
}

// "40\n" from /proc/sys/kernel/cap_last_cap; -1 with errno set when it cannot be read.
int ReadLastCapability()
{
    const int fd = ::open("/proc/sys/kernel/cap_last_cap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[16]{};
    const ssize_t count = ::read(fd, text, sizeof text - 1);
    const int readError = errno;
    ::close(fd);
    char* end = nullptr;
    const long last = count > 0 ? std::strtol(text, &end, 10) : -1;
    if (count <= 0 || end == text || last < 0 || last > 63) {
        errno = count < 0 ? readError : EINVAL;
        return -1;
    }
    return static_cast<int>(last);
}

void OnDropSignal(int)
{
    const int saved = errno;
    if (DropInThisThread() != 0) {
        failedElsewhere.store(true);
        threadsFailed.fetch_add(1);
    }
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
int DropInEveryThread(const std::optional<UserIds>& user)
{
    leaveRoot.store(user.has_value());
    if (user) {
        newUid.store(user->uid);
        newGid.store(user->gid);
    }
    failedStep.store(nullptr);
    failedElsewhere.store(false);
    const int last = ReadLastCapability();
    if (last < 0)
        return FailedAt(kLastCapStep);
    lastCapability.store(last);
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
        if (threadsPending.load() > 0) {
            error = ETIMEDOUT;
            FailedAt(kThreadsStep);
        }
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

#if defined(__x86_64__)
constexpr std::uint32_t kNativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t kNativeArchitecture = AUDIT_ARCH_I386;
#endif

// The I/O permission bitmap is copied into every child at fork and kept across execve, and no
// flag stops that: so once this process holds the port directly, no process may be started from
// it. A seccomp filter, inherited by every thread created later and by nothing it can undo,
// refuses new processes and new programs: clone without CLONE_THREAD, fork, vfork, execve and
// execveat fail with EPERM. clone3 keeps its arguments in memory the filter cannot read, so it
// answers ENOSYS, and the C library then creates threads through clone. Every system call of a
// foreign ABI (i386 through int 0x80 or x32 on x86-64, which number execve otherwise) is refused.
int ForbidNewProcessesInEveryThread()
{
#if defined(__i386__) || defined(__x86_64__)
    constexpr std::uint32_t refuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    constexpr std::uint32_t noSuchCall = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
    // Jumps count the instructions they pass over.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNativeArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, refuse),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u /* x32 */, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refuse),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, noSuchCall),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 3),
        // clone's flags, the low word of its first argument (x86 is little-endian).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 6),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fork, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_vfork, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execve, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execveat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, refuse),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    // Installing a filter without CAP_SYS_ADMIN needs no-new-privileges; synchronising it to
    // every thread sets that flag in each of them too, in one step no thread can slip past.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    const long result = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter);
    if (result > 0) {
        errno = ESRCH; // the thread whose id it returns has a filter of its own that differs
        return -1;
    }
    return static_cast<int>(result);
#else
    errno = ENOSYS;
    return -1;
#endif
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

    std::optional<std::string> Environment(const std::string& name) override
    {
        const char* value = std::getenv(name.c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    }

    unsigned EffectiveUserId() override { return ::geteuid(); }

    int DropCapabilities(const std::optional<UserIds>& user) override { return DropInEveryThread(user); }

    std::string DropStepThatFailed() override
    {
        const char* step = failedStep.load();
        if (!step)
            return kCapsetStep;
        return std::string(step) + (failedElsewhere.load() && step != kThreadsStep ? " en otro hilo" : "");
    }

    int ForbidNewProcesses() override { return ForbidNewProcessesInEveryThread(); }

    void OutWord(std::uint16_t port, std::uint16_t value) override
    {
#if defined(__i386__) || defined(__x86_64__)
        ::outw(value, port);
#else
        (void)port;
        (void)value;
#endif
    }

    std::uint8_t InByte(std::uint16_t port) override
    {
#if defined(__i386__) || defined(__x86_64__)
        return ::inb(port);
#else
        (void)port;
        return 0xFF;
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
