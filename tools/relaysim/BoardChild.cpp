#include "BoardChild.h"
#include "BoardPreload.h"

#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void ChildFails(const char* what)
{
    std::fprintf(stderr, "relaysim: %s: %s\n", what, std::strerror(errno));
    _exit(127);
}

// In the child, before exec: CAP_SYS_RAWIO leaves every capability set, the bounding set
// included, so that not even a root exec can bring it back.
void DropRawIo()
{
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        ChildFails("clearing the ambient capabilities");
    if (prctl(PR_CAPBSET_DROP, CAP_SYS_RAWIO, 0, 0, 0) != 0 && errno != EPERM && errno != EINVAL)
        ChildFails("dropping CAP_SYS_RAWIO from the bounding set");
    cap_t caps = cap_get_proc();
    if (!caps)
        ChildFails("reading the capabilities");
    cap_value_t rawio = CAP_SYS_RAWIO;
    cap_set_flag(caps, CAP_EFFECTIVE, 1, &rawio, CAP_CLEAR);
    cap_set_flag(caps, CAP_PERMITTED, 1, &rawio, CAP_CLEAR);
    cap_set_flag(caps, CAP_INHERITABLE, 1, &rawio, CAP_CLEAR);
    if (cap_set_proc(caps) != 0)
        ChildFails("dropping CAP_SYS_RAWIO");
    cap_free(caps);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        ChildFails("setting no_new_privs");
    // Root regains every capability still in the bounding set at exec: refuse to go on if the
    // bounding set could not be narrowed.
    if (prctl(PR_CAPBSET_READ, CAP_SYS_RAWIO, 0, 0, 0) == 1 && (geteuid() == 0 || getuid() == 0)) {
        errno = EPERM;
        ChildFails("CAP_SYS_RAWIO is still in the bounding set");
    }
}

// In the child, before exec: the program starts as a desktop's launcher starts it, whatever
// relaysim itself runs with. Every signal takes its default action and none is blocked (a
// shell that started relaysim in the background left SIGINT and SIGQUIT ignored; GLib and Qt
// in relaysim block or ignore others), and no descriptor of relaysim's stays open: only the
// standard ones that relaysim itself was given.
void StartAsTheDesktopWould(const Inheritance& inherited)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            sigaction(signal, &standard, nullptr); // glibc's own two refuse: they are not ours to set
    for (int signal : inherited.ignored)
        std::signal(signal, SIG_IGN);
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : inherited.blocked)
        sigaddset(&mask, signal);
    if (sigprocmask(SIG_SETMASK, &mask, nullptr) != 0)
        ChildFails("setting the signal mask");
    for (int fd = 0; fd < 3; ++fd)
        if (!inherited.standardOpen[fd])
            close(fd);
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
        ChildFails("closing relaysim's descriptors");
}

} // namespace

std::array<bool, 3> KeepStandardDescriptors()
{
    std::array<bool, 3> open{};
    for (int fd = 0; fd < 3; ++fd) {
        open[fd] = fcntl(fd, F_GETFD) != -1;
        // The board's log or a socket of the testbed must not take the number of one that is closed.
        if (!open[fd] && ::open("/dev/null", O_RDWR) != fd)
            throw std::runtime_error("cannot hold standard descriptor " + std::to_string(fd));
    }
    return open;
}

int SignalNamed(const std::string& name)
{
    std::string bare = name.rfind("SIG", 0) == 0 ? name.substr(3) : name;
    if (!bare.empty() && bare.find_first_not_of("0123456789") == std::string::npos) {
        const int number = std::stoi(bare);
        return number > 0 && number < NSIG ? number : 0;
    }
    if (bare.rfind("RTMIN+", 0) == 0 || bare == "RTMIN") {
        const int number = SIGRTMIN + (bare == "RTMIN" ? 0 : std::atoi(bare.c_str() + 6));
        return number <= SIGRTMAX ? number : 0;
    }
    for (int signal = 1; signal < SIGRTMIN; ++signal)
        if (const char* abbrev = sigabbrev_np(signal); abbrev && bare == abbrev)
            return signal;
    return 0;
}

pid_t StartOnBoard(const std::vector<std::string>& command, const Inheritance& inherited)
{
    if (command.empty())
        throw std::runtime_error("no command to run on the board");
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::string preload = PreloadFor(command.front(), std::getenv("LD_PRELOAD"));
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
    if (pid == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0) != 0 || getppid() != parent)
            _exit(127);
        DropRawIo();
        StartAsTheDesktopWould(inherited);
        setenv("LD_PRELOAD", preload.c_str(), 1);
        execvp(argv[0], argv.data());
        ChildFails(argv[0]);
    }
    return pid;
}

std::string DescribeEnd(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return "signal " + std::to_string(WTERMSIG(waitStatus));
    return "exit " + std::to_string(WEXITSTATUS(waitStatus));
}

int ExitCodeOf(int waitStatus)
{
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
}
