// relaysim: runs a program on a simulated parallel port with a relay board, for demos and tests.
//
//   relaysim [--window [--no-real-port | --note-missing-port]] [--log FILE] [--base ADDRESS] [--fault F]... [--block SIG]...
//            [--ignore SIG]... -- PROGRAM [ARGUMENTS...]
//
// The program sees a parallel port at 0x378 (or at --base ADDRESS, as a card placed elsewhere,
// or at the address of the console's setting with --base setting)
// as /dev/parport0 and drives it through ppdev; every
// request it makes goes to the log (standard output without --log). Without --window relaysim
// ends when the program ends, with its exit status. With --window the board is shown in a
// window of its own, which stays open after the program has ended to say how it ended; closing
// it ends the program too. --no-real-port adds to the window that no real port was found;
// --note-missing-port adds it where the kernel lists no port at the board's address.
// Faults: claim-refused, port-busy, no-node, no-port, write-fails=N, gone-from=N, slow-write=N,
// gone-between=N:M, deaf-from=N (from write N on the writes succeed and the register keeps its
// byte), empty (nothing answers at the address: the register reads 0xFF), other-writer=N:BYTE
// (another program puts BYTE on the port before write N), wiring=Dn:RLm,Dn:none,... (the board
// miswired: line Dn reaches relay RLm, or none; the lines not named reach their own relay).
//
// The program starts as from a desktop: every signal at its default action and none blocked,
// whatever relaysim itself runs with, and with only the standard descriptors relaysim was given.
// --block and --ignore start it instead with a signal blocked or ignored, as a parent may
// leave it. One thing the board cannot help: the testbed's library answers each request to the
// port with every signal of the requesting thread blocked, so a signal sent during a write
// (a slow write above all) is held until the write returns. The real driver holds nothing back;
// the console's in-process tests show it answering signals that arrive inside a write.

#include "BoardChild.h"
#include "BoardWindow.h"
#include "SimulatedBoard.h"
#include "relay/PortSetting.h"
#include "relay/linux/PortChoice.h"
#include "relay/linux/SystemCalls.h"
#include "tools/CommandWords.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

#include <glib-unix.h>
#include <glib.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string logPath;
    bool window = false;
    bool noRealPort = false;
    bool noteMissingPort = false; // say so where the kernel lists no real port at the board's address
    BoardFaults faults;
    std::vector<std::string> command;
    Inheritance inherited;
};

const char* const kUsage =
    "usage: relaysim [--window [--no-real-port | --note-missing-port]] [--log FILE] [--base ADDRESS] [--fault F]... [--block SIG]...\n"
    "                [--ignore SIG]... -- PROGRAM [ARGUMENTS...]\n"
    "--base ADDRESS: the port's I/O address (0x378 unless given), as a card placed elsewhere;\n"
    "               --base setting: the address /etc/control-grua.conf names, as the console reads it\n"
    "faults: claim-refused, port-busy, no-node, no-port, write-fails=N, gone-from=N, slow-write=N,\n"
    "        gone-between=N:M, wiring=Dn:RLm,Dn:none,..., deaf-from=N, empty, other-writer=N:BYTE\n"
    "  deaf-from=N: from write N on, writes succeed and the register keeps its byte\n"
    "  empty: nothing answers at the address; the register reads 0xFF\n"
    "  other-writer=N:BYTE: another program puts BYTE on the port before write N\n";

[[noreturn]] void Usage(const std::string& problem)
{
    std::fprintf(stderr, "relaysim: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

Options Parse(int argc, char** argv)
{
    Options options;
    CommandWords words(argc, argv, [](const std::string& problem) { Usage(problem); });
    while (const auto word = words.NextOption()) {
        if (*word == "--window")
            options.window = true;
        else if (*word == "--no-real-port")
            options.noRealPort = true;
        else if (*word == "--note-missing-port")
            options.noteMissingPort = true;
        else if (*word == "--help" || *word == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (*word == "--log")
            options.logPath = words.Value();
        else if (*word == "--block" || *word == "--ignore") {
            const std::string name = words.Value();
            const int signal = SignalNamed(name.c_str());
            if (signal == 0)
                Usage("unknown signal " + name);
            (*word == "--block" ? options.inherited.blocked : options.inherited.ignored).push_back(signal);
        } else if (*word == "--base") {
            const std::string value = words.Value();
            if (value == "setting") {
                // Where the console on this PC looks for its port: the board follows the setting.
                try {
                    options.faults.base = PortAddressFrom({}, ReadSettingFile());
                } catch (const SettingError& error) {
                    Usage(error.Message());
                }
                continue;
            }
            const auto base = ParsePortAddress(value);
            if (!base)
                Usage("not a port address: " + value);
            options.faults.base = *base;
        } else if (*word == "--fault") {
            const std::string fault = words.Value();
            if (!options.faults.Add(fault))
                Usage("unknown fault " + fault);
        } else
            Usage("unknown option " + *word);
    }
    options.command = words.Rest();
    if (options.command.empty())
        Usage("no program given");
    // Asked before the testbed exists, so this is the PC's own listing.
    if (options.noteMissingPort && !FindParportDevice(LinuxSystemCalls(), options.faults.base))
        options.noRealPort = true;
    return options;
}

struct Run {
    GMainLoop* loop; // without a window
    SimulatedBoard* board;
    pid_t child;
    bool ended = false;
    int exitCode = 1;
    guint forceEnd = 0; // the pending SIGKILL after a SIGTERM, if any
    bool terminating = false; // relaysim itself was asked to end
};

void Quit(Run& run)
{
    if (run.loop)
        g_main_loop_quit(run.loop);
    else
        QApplication::quit();
}

void OnChildEnded(GPid, gint status, gpointer data)
{
    auto* run = static_cast<Run*>(data);
    run->board->ProgramEnded(DescribeEnd(status));
    run->ended = true;
    run->exitCode = ExitCodeOf(status);
    // Without a window relaysim ends with the program; with one, the window stays to tell how
    // the program ended, unless relaysim itself is ending.
    if (run->loop || run->terminating)
        Quit(*run);
}

gboolean OnTerminate(gpointer data)
{
    // Passed on to the program; relaysim ends when the program has.
    auto* run = static_cast<Run*>(data);
    run->terminating = true;
    if (run->ended)
        Quit(*run);
    else
        kill(run->child, SIGTERM);
    return G_SOURCE_CONTINUE;
}

gboolean ForceEnd(gpointer data)
{
    auto* run = static_cast<Run*>(data);
    run->forceEnd = 0;
    kill(run->child, SIGKILL);
    return G_SOURCE_REMOVE;
}

// The board's window; closing it while the program runs ends the program first.
class RunWindow : public BoardWindow {
public:
    RunWindow(bool noRealPort, Run& run, const std::string& program)
        : BoardWindow(noRealPort, {}, program), run_(run)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!run_.ended) {
            // Asked to end as by its terminal; one that does not within 5 s is killed.
            kill(run_.child, SIGTERM);
            run_.forceEnd = g_timeout_add_seconds(5, ForceEnd, &run_);
            while (!run_.ended)
                g_main_context_iteration(nullptr, TRUE);
            if (run_.forceEnd)
                g_source_remove(run_.forceEnd);
        }
        event->accept();
    }

private:
    Run& run_;
};

// Starts the program on the board and watches it, and passes on a request to end.
void StartProgram(Run& run, const Options& options)
{
    run.child = StartOnBoard(options.command, options.inherited);
    g_child_watch_add(run.child, OnChildEnded, &run);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, OnTerminate, &run);
}

int RunWithWindow(const Options& options, SimulatedBoard& board)
{
    int argc = 1;
    char name[] = "relaysim";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    Run run{nullptr, &board, 0};
    RunWindow window(options.noRealPort, run, options.command.front());
    window.ShowWiring(options.faults);
    QPointer<BoardWindow> shown(&window);
    board.SetListener([shown](const BoardState& state, const std::string&) {
        QMetaObject::invokeMethod(
            qApp,
            [shown, state] {
                if (shown)
                    shown->ShowState(state);
            },
            Qt::QueuedConnection);
    });
    window.show();
    StartProgram(run, options);
    QApplication::exec();
    board.SetListener({});
    return run.exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    Options options = Parse(argc, argv);
    try {
        options.inherited.standardOpen = KeepStandardDescriptors();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "relaysim: %s\n", error.what());
        return 2;
    }
    std::FILE* log = stdout;
    if (!options.logPath.empty() && !(log = std::fopen(options.logPath.c_str(), "we"))) {
        std::fprintf(stderr, "relaysim: cannot write %s: %s\n", options.logPath.c_str(), std::strerror(errno));
        return 2;
    }
    try {
        SimulatedBoard board(options.faults, log);
        board.Start();
        std::fprintf(log, "# parport0 at 0x%X, faults: %s\n", unsigned(options.faults.base),
                     options.faults.Describe().c_str());
        std::fflush(log);
        if (options.window)
            return RunWithWindow(options, board);
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        Run run{loop, &board, 0};
        StartProgram(run, options);
        g_main_loop_run(loop);
        g_main_loop_unref(loop);
        return run.exitCode;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "relaysim: %s\n", error.what());
        return 2;
    }
}
