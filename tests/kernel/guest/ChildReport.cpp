// A child for the kernel cases: says what it holds, then reads the parallel port's data register
// once without asking for the right to it (no ioperm), as a program started from a console that
// writes the port directly would.
//   child-report        prints "CapEff X CapPrm X CapBnd X NoNewPrivs N", then "read 0xHH" when
//                       the read did not fault (a fault ends it by SIGSEGV)
//   child-report hold   takes the right to the port itself (as root), then starts a child that
//                       runs child-report (fork and exec) and one that only reads (fork), and
//                       says how each ended: whether the right passes to children on this kernel

#include <sys/io.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr unsigned short kDataRegister = 0x378;

void ReportWhatIHold()
{
    std::ifstream status("/proc/self/status");
    std::string report;
    for (std::string line; std::getline(status, line);)
        for (const char* field : {"CapEff:", "CapPrm:", "CapBnd:", "NoNewPrivs:"})
            if (line.rfind(field, 0) == 0)
                report += (report.empty() ? "" : " ") + line.substr(0, std::strlen(field) - 1) + " " +
                          line.substr(line.find_first_not_of(" \t", std::strlen(field)));
    std::printf("%s\n", report.c_str());
    std::fflush(stdout);
}

void ReadThePort()
{
    const unsigned value = inb(kDataRegister);
    std::printf("read 0x%02X\n", value);
    std::fflush(stdout);
}

std::string HowItEnded(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return std::string("lost: ") + std::strerror(errno);
    if (WIFSIGNALED(status))
        return std::string("ended by SIG") + sigabbrev_np(WTERMSIG(status));
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

int Hold(const char* self)
{
    if (ioperm(kDataRegister, 2, 1) != 0) {
        std::printf("ioperm: %s\n", std::strerror(errno));
        return 1;
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        execl(self, self, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::printf("fork and exec: %s\n", HowItEnded(child).c_str());
    std::fflush(stdout);
    child = fork();
    if (child == 0) {
        ReadThePort();
        _exit(0);
    }
    std::printf("fork: %s\n", HowItEnded(child).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "hold") == 0)
        return Hold("/proc/self/exe");
    if (argc != 1) {
        std::fprintf(stderr, "usage: child-report [hold]\n");
        return 2;
    }
    ReportWhatIHold();
    ReadThePort();
    return 0;
}
