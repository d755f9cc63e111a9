// Stands in for the console inside the emulated PC: it drives the relay output exactly as the
// console does, one step per line of standard input, and answers each step with one line.
//   write 0xHH   WritePort(RelayPortAddress, 0xHH): "ok 0xHH in N ms" or "refused in N ms: MESSAGE"
//   start-child  tries to start child-report as a program of the console's would, by
//                posix_spawn, by fork and exec, and by exec in place, then starts a thread:
//                "spawn: …; fork: …; exec: …; thread: …" (each start "refused (EPERM)", or what the
//                child said and how it ended; the thread's own capability lines and securebits)
//   create PATH  tries to create the file PATH, as a program of the console's could:
//                "created" or "refused (ERRNO)"
//   crash-on-an-early-thread
//                a thread started before the first write (so one that direct I/O's permission,
//                given per thread to the writer and the threads it starts later, never reached)
//                crashes by SIGSEGV; no answer: the process dies of it
//   loop-alive   tells the safety net's watchdog that the event loop came round, as the
//                console's loop does each time, and then never again: from the watchdog's view the
//                loop hangs from here on (this program still answers its steps): "watched"
//   end          returns from main, as the console's normal end does: "ended"
// Its arguments are the console's (--port ADDRESS), read from the same setting.
// A message's own line breaks are shown as " | ", so that every answer is one line.

#include "relay/PortSetting.h"
#include "relay/SafetyNet.h"
#include "relay/Unit2.h"
#include "toolkit/Exception.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

extern char** environ;

namespace {

std::string OneLine(std::string text)
{
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
        text.replace(at, 1, " | ");
    return text;
}

void Write(const std::string& word)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0' || value > 0xFF) {
        std::printf("bad step: write %s\n", word.c_str());
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    };
    try {
        WritePort(ConfiguredPortAddress(), static_cast<RelayPattern>(value));
        std::printf("ok 0x%02lX in %lld ms\n", value, static_cast<long long>(elapsed()));
    } catch (const Exception& error) {
        std::printf("refused in %lld ms: %s\n", static_cast<long long>(elapsed()), OneLine(error.Message()).c_str());
    }
}

const char* const kChild = "/bin/child-report";

std::string ErrorName(int error)
{
    const char* name = strerrorname_np(error);
    return name ? name : std::to_string(error);
}

// What the child wrote on the pipe, on one line, and how it ended.
std::string OutcomeOf(pid_t child, int fromChild)
{
    std::string said;
    char buffer[256];
    for (ssize_t count; (count = read(fromChild, buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(count));
    close(fromChild);
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    int status = 0;
    waitpid(child, &status, 0);
    const std::string end = WIFSIGNALED(status) ? std::string("ended by SIG") + sigabbrev_np(WTERMSIG(status))
                                                : "ended with status " + std::to_string(WEXITSTATUS(status));
    return "started, said «" + OneLine(said) + "», " + end;
}

std::string BySpawn()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::string("no pipe: ") + ErrorName(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    char program[] = "/bin/child-report";
    char* arguments[] = {program, nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, kChild, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        return "refused (" + ErrorName(error) + ")";
    }
    return OutcomeOf(child, pipeEnds[0]);
}

std::string ByForkAndExec()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::string("no pipe: ") + ErrorName(errno);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        execl(kChild, kChild, static_cast<char*>(nullptr));
        std::printf("exec refused (%s)\n", ErrorName(errno).c_str());
        std::fflush(stdout);
        _exit(127);
    }
    const int error = errno;
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return "refused (" + ErrorName(error) + ")";
    }
    return OutcomeOf(child, pipeEnds[0]);
}

// Were it allowed, this process would become child-report, whose lines would be the answer.
std::string ByExecInPlace()
{
    std::fflush(stdout);
    execl(kChild, kChild, static_cast<char*>(nullptr));
    return "refused (" + ErrorName(errno) + ")";
}

std::string ByThread()
{
    std::string lines;
    std::thread later([&] {
        std::ifstream status("/proc/thread-self/status");
        for (std::string line; std::getline(status, line);)
            for (const char* field : {"CapPrm:", "CapEff:", "CapBnd:", "NoNewPrivs:", "Seccomp:"})
                if (line.rfind(field, 0) == 0) {
                    const std::size_t at = line.find_first_not_of(" \t", std::strlen(field));
                    lines += (lines.empty() ? "" : " ") + line.substr(0, std::strlen(field) - 1) + " " + line.substr(at);
                }
        char bits[32];
        std::snprintf(bits, sizeof bits, " Securebits 0x%02X", static_cast<unsigned>(prctl(PR_GET_SECUREBITS, 0, 0, 0, 0)));
        lines += bits;
    });
    later.join();
    return lines;
}

void Create(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::printf("refused (%s)\n", ErrorName(errno).c_str());
        return;
    }
    close(fd);
    std::printf("created\n");
}

void StartChild()
{
    const std::string spawn = BySpawn();
    const std::string fork = ByForkAndExec();
    const std::string exec = ByExecInPlace();
    std::printf("spawn: %s; fork: %s; exec: %s; thread: %s\n", spawn.c_str(), fork.c_str(), exec.c_str(),
                ByThread().c_str());
}

// The thread that crashes when told, started before anything is written.
int crashChannel[2] = {-1, -1};

void StartEarlyThread()
{
    if (pipe(crashChannel) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    std::thread([] {
        char go;
        while (read(crashChannel[0], &go, 1) != 1) {
        }
        raise(SIGSEGV);
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        ConfigurePortAddress(argc, argv);
    } catch (const SettingError& error) {
        std::printf("bad setting: %s\n", OneLine(error.Message()).c_str());
        return kBadSettingStatus;
    }
    StartEarlyThread();
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "end") {
            std::printf("ended\n");
            return 0;
        }
        if (line.rfind("write ", 0) == 0)
            Write(line.substr(6));
        else if (line.rfind("create ", 0) == 0)
            Create(line.substr(7));
        else if (line == "start-child")
            StartChild();
        else if (line == "loop-alive") {
            safety_net::LoopAlive();
            std::printf("watched\n");
        } else if (line == "crash-on-an-early-thread")
            (void)!write(crashChannel[1], "x", 1);
        else
            std::printf("bad step: %s\n", line.c_str());
    }
    return 0;
}
