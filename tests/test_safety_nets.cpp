// The endings of the console in process, each in a child process of its own: the port is
// replaced where the keeper opens it, so every write passes through the keeper and the safety
// net as in the program, and each record says which path wrote it: the keeper (the program's
// own writes, its close handling's all-off among them) or the net (crash handler, exit hook).
// A case passes when the child ends as it must and the last byte on the port, and who wrote
// it, are right.

#include "panel/Unit1.h"
#include "relay/PortOutput.h"
#include "relay/PortSeam.h"
#include "relay/Unit2.h"
#include "support/Slowness.h"
#include "toolkit/Exception.h"
#include "toolkit/Forms.h"
#include "toolkit/qt/ErrorBox.h"

#include <QApplication>
#include <QTimer>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What reached the port, shared with the parent.
struct Record {
    std::atomic<int> count;
    std::atomic<bool> writeStarted;
    std::atomic<bool> netWrote;
    struct Entry {
        char by; // 'K' keeper, 'N' net
        unsigned char value;
        double at; // seconds on the steady clock, shared by parent and child
    } entries[4096];
    std::atomic<double> mark; // when the case's fault began, on the same clock
    char box[512];            // the text of the box the child found, if any
};
Record* shared = nullptr;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Note(char by, unsigned char value)
{
    const int at = shared->count.fetch_add(1);
    if (at < 4096)
        shared->entries[at] = {by, value, SteadySeconds()};
}

// Notes the text of the box that is open now, for the parent.
void NoteBox()
{
    const std::string text = ErrorBox::Open() ? ErrorBox::Open()->Message().toStdString() : std::string();
    std::snprintf(shared->box, sizeof shared->box, "%s", text.c_str());
}

// How the port of a case misbehaves.
struct PortBehaviour {
    int slowMs = 0;          // each non-zero write takes this long before it lands
    int crashInside = 0;     // a non-zero write raises this signal while holding the port's lock
    int hangMs = 0;          // each non-zero write hangs this long, holding nothing
    int netLingersMs = 0;    // the net's own write returns this long after its 0 has landed
};
PortBehaviour behaviour;
std::mutex portLock; // a library under the port that holds a lock, as an ioctl wrapper may

void NetWritesZero()
{
    // Waits for ever when the crash interrupted a write holding the lock.
    std::lock_guard lock(portLock);
    Note('N', 0);
    if (behaviour.netLingersMs) {
        shared->netWrote.store(true);
        const timespec pause{0, behaviour.netLingersMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

class RecordedPort : public PortOutput {
public:
    void Write(std::uint16_t, std::uint16_t value) override
    {
        if (value != 0 && behaviour.slowMs) {
            // On its way to the port: nothing else stands in the way of another write.
            shared->writeStarted.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(behaviour.slowMs));
        }
        if (value != 0 && behaviour.hangMs) {
            // A driver that does not answer this write, while the port still takes another.
            shared->mark.store(SteadySeconds());
            std::this_thread::sleep_for(std::chrono::milliseconds(behaviour.hangMs));
        }
        std::lock_guard lock(portLock);
        if (value != 0 && behaviour.crashInside)
            raise(behaviour.crashInside);
        Note('K', static_cast<unsigned char>(value));
    }
    AllOffRoute EmergencyRoute() const override
    {
        AllOffRoute route;
        route.writeZero = NetWritesZero;
        return route;
    }
};

struct Ending {
    bool bySignal;
    int code; // the signal, or the exit status
    double seconds = 0;
    double within = 5.0; // the time the case allows
    enum { Ended, Killed, NotRun } how = Ended;
};

using Clock = std::chrono::steady_clock;
// Every case, hung ones included, reports its verdict before CTest's limit for the whole run
// (60 s times the slowness): a hung child is killed a second after its allowance, and once the
// run's own budget is spent the cases left say that they were not run.
Clock::time_point runDeadline;

double SecondsLeft()
{
    return std::chrono::duration<double>(runDeadline - Clock::now()).count();
}

// Waits for the child to change state (`options` as for waitpid) for at most `seconds`; 0 when it
// did not.
pid_t WaitChild(pid_t child, int* status, int options, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const pid_t got = waitpid(child, status, options | WNOHANG);
        if (got != 0 || Clock::now() >= until)
            return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs `body` in a child on the recorded port; a child that has not ended a second after the
// case's allowance of `within` seconds (times the slowness) is killed.
Ending RunChild(const std::function<void()>& body, const PortBehaviour& port = {}, double within = 5.0)
{
    within *= TestSlowness();
    if (SecondsLeft() < within + 1)
        return {false, 0, 0, within, Ending::NotRun};
    shared->count.store(0);
    shared->writeStarted.store(false);
    shared->mark.store(0);
    shared->box[0] = 0;
    shared->netWrote.store(false);
    const auto start = Clock::now();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        behaviour = port;
        ScopedSystemPortOpener opener([](std::uint16_t) { return std::make_unique<RecordedPort>(); });
        body();
        std::exit(0);
    }
    int status = 0;
    if (WaitChild(child, &status, 0, within + 1) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return {true, SIGKILL, within + 1, within, Ending::Killed};
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status), seconds, within};
}

// What reached the port, as "K00 K33 N00"; with `repeats` false, a run of the same entry is
// written once with a star ("K33*").
std::string Writes(bool repeats = true)
{
    std::string text;
    std::string last;
    bool starred = false;
    for (int i = 0; i < shared->count.load() && i < 4096; ++i) {
        char one[8];
        std::snprintf(one, sizeof one, "%c%02X", shared->entries[i].by, shared->entries[i].value);
        if (!repeats && one == last) {
            if (!starred)
                text += '*';
            starred = true;
            continue;
        }
        text += (text.empty() ? "" : " ") + std::string(one);
        last = one;
        starred = false;
    }
    return text;
}

int failures = 0;

void Expect(const std::string& name, const Ending& ended, const Ending& expected, const std::string& writes,
            bool repeats = true)
{
    std::string problem;
    if (ended.how == Ending::NotRun)
        problem = "not run: the cases before it used up the run's time";
    else if (ended.how == Ending::Killed)
        problem = "the child did not end within " + std::to_string(static_cast<int>(ended.seconds)) + " s (the port got [" +
                  Writes() + "])";
    else if (ended.bySignal != expected.bySignal || ended.code != expected.code)
        problem = std::string("the child ended by ") + (ended.bySignal ? "signal " : "exit ") + std::to_string(ended.code);
    else if (Writes(repeats) != writes)
        problem = "the port got [" + Writes(repeats) + "], expected [" + writes + "]";
    else if (ended.seconds > ended.within)
        problem = "the child took " + std::to_string(ended.seconds) + " s";
    if (problem.empty()) {
        std::printf("PASS: %s\n", name.c_str());
        return;
    }
    ++failures;
    std::printf("FAIL: %s: %s\n", name.c_str(), problem.c_str());
}

void Moving()
{
    WritePort(RelayPortAddress, 0);
    WritePort(RelayPortAddress, 0x33);
}

// The console itself, on the offscreen platform: its window is created (its all-off), forward
// travel runs, and `then` runs from the event loop.
int RunConsole(const std::function<void()>& then)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "test_safety_nets";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    TApplication application;
    Application->Initialize();
    Application->CreateForm(fs);
    QTimer::singleShot(0, [then] {
        // As a click's handler runs: an error is shown, and the loop goes on.
        Application->Guard([] { WritePort(RelayPortAddress, 0x33); });
        then();
    });
    Application->Run();
    return Application->ExitCode();
}

// Recurses until the thread's stack is gone.
[[gnu::noinline]] int Overflow(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) // never: only the stack's end stops it
        return 0;
    return Overflow(depth + 1) + frame[0];
}

void CrashCases()
{
    // Faults and limits: the net's 0 comes last, and the process dies by the same signal.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ}) {
        const Ending ended = RunChild([signal] {
            Moving();
            raise(signal);
        });
        Expect(std::string("crash by ") + sigabbrev_np(signal), ended, {true, signal}, "K00 K33 N00");
    }
    // After the program's own all-off the net writes nothing.
    Expect("crash after the all-off", RunChild([] {
               Moving();
               WritePort(RelayPortAddress, 0);
               raise(SIGSEGV);
           }),
           {true, SIGSEGV}, "K00 K33 K00");
    // A crash inside a write that holds the lock the net's write needs: the net's write never
    // returns, and the process dies by its signal anyway, within its bound.
    Expect("crash inside a write holding a lock", RunChild([] { Moving(); }, {0, SIGABRT}, 3.0), {true, SIGABRT},
           "K00");
    // A thread that overflows its stack: its crash handler runs on the thread's own signal stack.
    Expect("stack overflow on another thread", RunChild([] {
               Moving();
               std::thread other([] { Overflow(1); });
               other.join();
           }),
           {true, SIGSEGV}, "K00 K33 N00");
    // Once the net has taken the port over, no write of the program lands after its 0: another
    // thread that writes on and on is refused from then on, while the net's write returns.
    Expect("a write after the net took over", RunChild(
                                                  [] {
                                                      Moving();
                                                      std::thread writer([] {
                                                          for (;;) {
                                                              try {
                                                                  WritePort(RelayPortAddress, 0x33);
                                                              } catch (const Exception&) {
                                                              }
                                                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                          }
                                                      });
                                                      while (shared->count.load() < 10)
                                                          std::this_thread::yield();
                                                      raise(SIGSEGV);
                                                  },
                                                  {0, 0, 300}),
           {true, SIGSEGV}, "K00 K33* N00", false);
    // A crash on another thread while the user-interface thread is inside a slow write: the
    // net waits for the write to land, and its 0 comes after it.
    Expect("crash on another thread during a slow write", RunChild(
                                                               [] {
                                                                   std::thread other([] {
                                                                       while (!shared->writeStarted.load())
                                                                           std::this_thread::yield();
                                                                       raise(SIGSEGV);
                                                                   });
                                                                   Moving();
                                                                   other.join();
                                                                   pause();
                                                               },
                                                               {300, 0}),
           {true, SIGSEGV}, "K00 K33 N00");
}

void ExitCases()
{
    // An exit from anywhere while a motion runs: the exit hook's 0, with the exit status kept.
    Expect("exit while moving", RunChild([] {
               Moving();
               std::exit(3);
           }),
           {false, 3}, "K00 K33 N00");
    Expect("exit after the all-off", RunChild([] {
               Moving();
               WritePort(RelayPortAddress, 0);
               std::exit(0);
           }),
           {false, 0}, "K00 K33 K00");
}

// When the net wrote its 0, in seconds after the case's mark; -1 if it did not.
double NetZeroAfterMark()
{
    for (int i = 0; i < shared->count.load() && i < 4096; ++i)
        if (shared->entries[i].by == 'N' && shared->entries[i].value == 0)
            return shared->entries[i].at - shared->mark.load();
    return -1;
}

void ExpectWithin(const std::string& name, double seconds, double low, double high)
{
    if (seconds >= low && seconds <= high) {
        std::printf("PASS: %s (%.2f s)\n", name.c_str(), seconds);
        return;
    }
    ++failures;
    std::printf("FAIL: %s: %.2f s, expected %.1f to %.1f s\n", name.c_str(), seconds, low, high);
}

void ExpectBox(const std::string& name, const std::string& words)
{
    if (std::string(shared->box).find(words) != std::string::npos) {
        std::printf("PASS: %s\n", name.c_str());
        return;
    }
    ++failures;
    std::printf("FAIL: %s: the box read [%s], expected it to say \"%s\"\n", name.c_str(), shared->box, words.c_str());
}

// Once the loop is back: the box is noted, and the window closed as the operator would.
void NoteBoxThenClose(int afterMs)
{
    QTimer::singleShot(afterMs, [] {
        NoteBox();
        fs->Close();
    });
}

void WatchdogCases()
{
    // The loop blocks for 3 s with forward travel running: the watchdog's 0 comes 2 s after the
    // loop last came round (the loop comes round every quarter second), once; when the loop is
    // back the lamps are dark and the box says what happened; the close writes its own 0.
    Expect("watchdog: a loop that blocks", RunChild([] {
               std::exit(RunConsole([] {
                   QTimer::singleShot(300, [] {
                       shared->mark.store(SteadySeconds());
                       std::this_thread::sleep_for(std::chrono::seconds(3));
                       NoteBoxThenClose(600);
                   });
               }));
           }, {}, 8.0),
           {false, 0}, "K00 K33 N00 K00");
    ExpectWithin("watchdog: its 0 after the loop stopped", NetZeroAfterMark(), 1.7, 2.3);
    ExpectBox("watchdog: the box after the loop is back", "ha estado bloqueada durante 3 s");
    // The lamps went dark with the watchdog's 0.
    Expect("watchdog: lamps dark after the stall", RunChild([] {
               std::exit(RunConsole([] {
                   QTimer::singleShot(300, [] {
                       std::this_thread::sleep_for(std::chrono::milliseconds(2600));
                       QTimer::singleShot(600, [] {
                           const bool dark = fs->LampOf(MachineCommand::Adelante).text->Text() == "OFF";
                           fs->Close();
                           std::exit(dark ? 0 : 7);
                       });
                   });
               }));
           }, {}, 8.0),
           {false, 0}, "K00 K33 N00 K00");
    // A write that itself hangs is such a stall: the watchdog's 0 goes through the net's own
    // route within its bound; when the hung write lands after it, the keeper makes the 0 again,
    // and the motion is reported as not run.
    Expect("watchdog: a write that hangs", RunChild([] {
               std::exit(RunConsole([] { NoteBoxThenClose(800); }));
           }, {0, 0, 3500}, 9.0),
           {false, 0}, "K00 N00 K33 K00 K00");
    ExpectWithin("watchdog: its 0 during the hung write", NetZeroAfterMark(), 1.7, 2.5);
    ExpectBox("watchdog: the box after the hung write", "ha estado bloqueada");
    // With the relays off, a blocked loop is no stall: the net writes nothing.
    Expect("watchdog: a loop that blocks with the relays off", RunChild([] {
               std::exit(RunConsole([] {
                   WritePort(RelayPortAddress, 0);
                   QTimer::singleShot(100, [] {
                       std::this_thread::sleep_for(std::chrono::milliseconds(2600));
                       fs->Close();
                   });
               }));
           }, {}, 8.0),
           {false, 0}, "K00 K33 K00 K00");
}

// A request to end that the loop cannot answer: the net writes 0 within 1 s and the process
// ends by the request itself.
void UnansweredRequestCases()
{
    for (int signal : {SIGTERM, SIGINT, SIGUSR1}) {
        const Ending ended = RunChild([signal] {
            std::exit(RunConsole([signal] {
                QTimer::singleShot(100, [signal] {
                    shared->mark.store(SteadySeconds());
                    raise(signal);
                    std::this_thread::sleep_for(std::chrono::seconds(5));
                });
            }));
        }, {}, 3.0);
        Expect(std::string("request to end by ") + sigabbrev_np(signal) + " with the loop blocked", ended,
               {true, signal}, "K00 K33 N00");
        ExpectWithin(std::string("its 0 after the ") + sigabbrev_np(signal), NetZeroAfterMark(), 0.9, 1.4);
    }
}

// The console asked to suspend 1,000 times and then to end, in a child that is woken each time
// it stops.
Ending RunSuspendedChild()
{
    const double within = 5.0 * TestSlowness();
    if (SecondsLeft() < within + 1)
        return {false, 0, 0, within, Ending::NotRun};
    shared->count.store(0);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        ScopedSystemPortOpener opener([](std::uint16_t) { return std::make_unique<RecordedPort>(); });
        std::exit(RunConsole([] {
            for (int i = 0; i < 1000; ++i)
                raise(SIGTSTP);
            raise(SIGTERM);
        }));
    }
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double>(within + 1);
    int status = 0;
    while (Clock::now() < until) {
        const pid_t got = WaitChild(child, &status, WUNTRACED, 0.01);
        if (got == child && WIFSTOPPED(status)) {
            kill(child, SIGCONT);
        } else if (got == child) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return {WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status), seconds, within};
        }
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return {true, SIGKILL, within + 1, within, Ending::Killed};
}

void RequestCases()
{
    // Each request to end runs the window's close handling, whose all-off is the keeper's: the
    // exit hook has nothing left to write.
    std::vector<int> endSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                   SIGPROF, SIGPWR, SIGIO, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    for (int signal : endSignals) {
        const Ending ended = RunChild([signal] { std::exit(RunConsole([signal] { raise(signal); })); });
        const char* abbrev = sigabbrev_np(signal);
        Expect(std::string("request to end by ") + (abbrev ? abbrev : ("RT" + std::to_string(signal)).c_str()), ended,
               {false, 0}, "K00 K33 K00");
    }
    // A request to end after a burst of requests to suspend that filled the channel is not lost.
    // The child stops at the first suspend; it is let go on until it ends.
    Expect("request to end after 1,000 to suspend", RunSuspendedChild(), {false, 0}, "K00 K33 K00");
    // A broken pipe is not an ending: the console runs on until it is asked to end.
    Expect("SIGPIPE", RunChild([] {
               std::exit(RunConsole([] {
                   raise(SIGPIPE);
                   QTimer::singleShot(50, [] { raise(SIGTERM); });
               }));
           }),
           {false, 0}, "K00 K33 K00");
}

} // namespace

int main()
{
    shared = static_cast<Record*>(mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED)
        return 2;
    // The children's crashes are expected: no core files.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // CTest's limit (tests/CMakeLists.txt) less a margin for the start and the summary.
    runDeadline = Clock::now() + std::chrono::seconds(55 * TestSlowness());
    CrashCases();
    ExitCases();
    RequestCases();
    WatchdogCases();
    UnansweredRequestCases();
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
