#include "relay/SafetyNet.h"

#include "relay/PortErrors.h"
#include "relay/SafetyNetState.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

// Windows's last line of defence of the relays: an exception that nothing handles (the
// unhandled-exception filter runs on the crashing thread before the process dies), an abort
// (std::terminate included), and an exit from anywhere while a motion may run.

namespace {

std::atomic<void (*)()> heldWriteZero{nullptr};
using safety_net::detail::mayBeOn;
std::atomic<bool> installed{false};
std::atomic<bool> ending{false};

// The program's name as its terminal lines begin, "control-grua": read at installation, since
// a crash may leave nothing safe to ask.
char programName[64] = "control-grua";

void ReadProgramName()
{
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const char* name = path;
    for (const char* at = path; *at; ++at)
        if (*at == '\\' || *at == '/')
            name = at + 1;
    std::size_t size = std::strlen(name);
    if (size > 4 && std::strcmp(name + size - 4, ".exe") == 0)
        size -= 4;
    if (size == 0 || size >= sizeof programName)
        return;
    std::memcpy(programName, name, size);
    programName[size] = '\0';
}

// How long the net waits: for a write of the program under way on another thread, and for its
// own write, which a hung driver must not turn into a hung console.
constexpr int kPausesForWriters = 400; // 2 s
constexpr DWORD kOwnWriteMs = 1000;

// The writer: a thread of the net's own that makes the net's write when asked, so that the
// asking handler can stop waiting after a bound.
HANDLE writeAsked = nullptr; // auto-reset
HANDLE writeDone = nullptr;  // auto-reset
std::atomic<bool> lastWriteMade{false};

bool WriteZeroHere()
{
    void (*writeZero)() = heldWriteZero.load();
    if (!writeZero)
        return false;
    writeZero();
    return true;
}

DWORD WINAPI Writer(LPVOID)
{
    for (;;) {
        if (WaitForSingleObject(writeAsked, INFINITE) != WAIT_OBJECT_0)
            return 0;
        lastWriteMade.store(WriteZeroHere());
        SetEvent(writeDone);
    }
}

void StartWriter()
{
    writeAsked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    writeDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = writeAsked && writeDone ? CreateThread(nullptr, 0, Writer, nullptr, 0, nullptr) : nullptr;
    if (thread)
        CloseHandle(thread);
    else
        writeAsked = writeDone = nullptr;
}

// Puts 0 on the port, waiting a second at most; false when it was not made in time.
bool WriteZero()
{
    if (!writeAsked)
        return WriteZeroHere();
    ResetEvent(writeDone);
    SetEvent(writeAsked);
    return WaitForSingleObject(writeDone, kOwnWriteMs) == WAIT_OBJECT_0 && lastWriteMade.load();
}

// The net's 0, once, by whichever ending comes first; a second one waits for it.
void SwitchOffOnce()
{
    if (ending.exchange(true)) {
        Sleep(kPausesForWriters * 5 + kOwnWriteMs + 500);
        return;
    }
    safety_net::detail::TakeOverFromWriters(kPausesForWriters);
    if (mayBeOn.load() && WriteZero())
        mayBeOn.store(false);
    if (mayBeOn.load())
        safety_net::detail::TellRelaysMayBeOn(safety_net::detail::kNotSwitchedOffInCrash);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*)
{
    SwitchOffOnce();
    // The process dies now with the crash's code, as it would have; no just-in-time debugger or
    // error report is started that could hold it, or end it with another status.
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int signal)
{
    SwitchOffOnce();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The watchdog: a thread of the net's own that looks ten times a second at what the loop, the
// display and a request to end have told the net.
DWORD WINAPI Watchdog(LPVOID)
{
    for (;;) {
        Sleep(100);
        if (const int signal = safety_net::detail::WatchOnce(WriteZero))
            ExitProcess(128 + signal);
    }
}

void StartWatchdog()
{
    if (HANDLE thread = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr))
        CloseHandle(thread);
}

void OnExit()
{
    safety_net::detail::TakeOverFromWriters(kPausesForWriters);
    safety_net::detail::SwitchOffAtExit(heldWriteZero.load() != nullptr, WriteZero);
}

void Install()
{
    ReadProgramName();
    SetUnhandledExceptionFilter(OnUnhandledException);
    std::signal(SIGABRT, OnAbort);
    StartWriter();
    StartWatchdog();
    // Registered after the port's holder exists, so it runs before the port is given back.
    std::atexit(OnExit);
}

} // namespace

namespace safety_net::detail {

void PauseBriefly()
{
    Sleep(5);
}

std::uint32_t NowMs()
{
    return GetTickCount();
}

void TellRelaysMayBeOn(const char* outcome)
{
    // Straight to the handle: the C library's streams may be what the crash broke.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!error || error == INVALID_HANDLE_VALUE)
        return;
    const auto say = [error](const char* text) {
        DWORD written = 0;
        WriteFile(error, text, DWORD(std::strlen(text)), &written, nullptr);
    };
    say(programName);
    say(": ");
    say(outcome);
    say("\n");
    say(safety::StopNotWritten);
    say("\n");
}

} // namespace safety_net::detail

namespace safety_net {

void Arm(const AllOffRoute& route)
{
    heldWriteZero.store(route.writeZero);
    if (!installed.exchange(true))
        Install();
}

void Disarm()
{
    heldWriteZero.store(nullptr);
}

} // namespace safety_net
