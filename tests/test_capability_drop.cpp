// What the direct-I/O backend does to the process once it holds the port, on the real system
// calls (without the port itself): no process can be started from it any more, and no thread,
// also none started before or after, keeps a capability or can regain one. It runs in a process
// of its own, because what it drops does not come back; every slot looks at the one drop that
// initTestCase makes.

#include "relay/linux/SystemCalls.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <linux/securebits.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace {

// The fields of a thread's status that say what it holds and what it can regain.
const char* const kFields[] = {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb", "NoNewPrivs", "Seccomp"};

using Status = std::map<std::string, std::string>;

Status StatusOf(const std::string& path)
{
    Status status;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        for (const char* field : kFields)
            if (line.rfind(std::string(field) + ":", 0) == 0)
                status[field] = line.substr(line.find_first_not_of(" \t", line.find(':') + 1));
    return status;
}

// Every thread's status, by thread id.
std::map<std::string, Status> StatusOfEveryThread()
{
    std::map<std::string, Status> threads;
    DIR* tasks = opendir("/proc/self/task");
    while (const dirent* entry = tasks ? readdir(tasks) : nullptr)
        if (entry->d_name[0] != '.')
            threads[entry->d_name] = StatusOf(std::string("/proc/self/task/") + entry->d_name + "/status");
    if (tasks)
        closedir(tasks);
    return threads;
}

constexpr int kSetPcap = 8; // CAP_SETPCAP

bool HoldsSetPcap()
{
    const std::string effective = StatusOf("/proc/self/status")["CapEff"];
    return !effective.empty() && (std::stoull(effective, nullptr, 16) >> kSetPcap & 1) != 0;
}

constexpr int kLocked = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP | SECBIT_NO_SETUID_FIXUP_LOCKED |
                        SECBIT_KEEP_CAPS_LOCKED | SECBIT_NO_CAP_AMBIENT_RAISE | SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;

void VerifyHoldsNothing(const std::string& thread, const Status& status)
{
    const std::string none = "0000000000000000";
    for (const char* field : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"}) {
        const auto found = status.find(field);
        QVERIFY2(found != status.end(), qPrintable(QString("thread %1 shows no %2").arg(thread.c_str(), field)));
        QVERIFY2(found->second == none, qPrintable(QString("thread %1 %2: %3").arg(thread.c_str(), field,
                                                                                   found->second.c_str())));
    }
    QVERIFY2(status.count("NoNewPrivs") && status.at("NoNewPrivs") == "1", qPrintable("thread " + QString(thread.c_str()) +
                                                                                      " can gain privileges"));
    // 2: a filter is in force.
    QVERIFY2(status.count("Seccomp") && status.at("Seccomp") == "2", qPrintable("thread " + QString(thread.c_str()) +
                                                                                " has no filter"));
}

} // namespace

class CapabilityDropTest : public QObject {
    Q_OBJECT

    int dropResult_ = -1;
    int dropError_ = 0;
    int forbidResult_ = -1;
    int forbidError_ = 0;
    std::map<std::string, Status> afterDrop_;
    std::vector<int> securebits_;

private slots:
    // Threads that run before the port is opened, as the toolkit's do, then the backend's two
    // steps in the backend's order.
    void initTestCase()
    {
        if (!HoldsSetPcap())
            QSKIP("Needs CAP_SETPCAP (run as root): without it the bounding set and the securebits cannot be "
                  "changed, so the drop cannot be made here; as an unprivileged user every capability set is "
                  "already empty, and nothing here could fail.");
#if defined(__SANITIZE_ADDRESS__)
        // The leak check at exit stops the threads from a helper process, which can no longer
        // be started once the drop is made: the check runs now instead, once.
        __lsan_do_leak_check();
#endif
        constexpr int kThreads = 4;
        std::atomic<bool> stop{false};
        securebits_.assign(kThreads, -1);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                while (!stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                securebits_[i] = prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
            });
        forbidResult_ = LinuxSystemCalls().ForbidNewProcesses();
        forbidError_ = errno;
        dropResult_ = LinuxSystemCalls().DropCapabilities(std::nullopt);
        dropError_ = errno;
        afterDrop_ = StatusOfEveryThread();
        stop = true;
        for (auto& thread : threads)
            thread.join();
        securebits_.push_back(prctl(PR_GET_SECUREBITS, 0, 0, 0, 0));
    }

    void everyThreadKeepsNothing()
    {
        QVERIFY2(forbidResult_ == 0, strerror(forbidError_));
        QVERIFY2(dropResult_ == 0, strerror(dropError_));
        QVERIFY(afterDrop_.size() >= 5);
        for (const auto& [thread, status] : afterDrop_)
            VerifyHoldsNothing(thread, status);
        for (int bits : securebits_)
            QCOMPARE(bits, kLocked);
    }

    void noProcessCanBeStarted()
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        const int forkError = errno;
        if (child > 0)
            waitpid(child, nullptr, 0);
        QVERIFY2(child == -1, "fork started a child");
        QCOMPARE(forkError, EPERM);

        char program[] = "/bin/true";
        char* arguments[] = {program, nullptr};
        pid_t spawned = 0;
        const int spawnResult = posix_spawn(&spawned, program, nullptr, nullptr, arguments, environ);
        if (spawnResult == 0)
            waitpid(spawned, nullptr, 0);
        QCOMPARE(spawnResult, EPERM);

        // Were the filter missing, this process would become /bin/false and end with status 1.
        char other[] = "/bin/false";
        char* otherArguments[] = {other, nullptr};
        QCOMPARE(execve(other, otherArguments, environ), -1);
        QCOMPARE(errno, EPERM);
    }

    // Threads still start, and start with nothing.
    void aLaterThreadStartsWithNothing()
    {
        Status status;
        int bits = -1;
        std::thread later([&] {
            status = StatusOf("/proc/thread-self/status");
            bits = prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
        });
        later.join();
        VerifyHoldsNothing("started after the drop", status);
        QCOMPARE(bits, kLocked);
    }
};

QTEST_GUILESS_MAIN(CapabilityDropTest)
#include "test_capability_drop.moc"
