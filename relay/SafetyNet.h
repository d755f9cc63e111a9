#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The last line of defence of the relays. While the relays may be on, an ending that no event
// handler sees (a crash, an exit called from inside the toolkit when the display is lost) still
// puts 0 on the port, with operations that are safe inside a signal handler. It does so only
// while the relays may be on: after the console's own all-off it writes nothing more.

// How to put 0 on the port that is held, with a single async-signal-safe operation.
struct AllOffRoute {
    int ppdevFd = -1;              // one PPWDATA on this descriptor, or
    std::uint16_t directIoAddress = 0; // one output instruction to this address (granted thread only)
    void (*writeZero)() = nullptr; // or a backend's own single operation (Windows: the driver library's)
    // Where the same port can be opened afresh once it has been given up (a ppdev device); the
    // net keeps its own copy.
    const char* devicePath = nullptr;
};

namespace safety_net {

// The port is held and can be written this way. The first call installs the exit hook (and
// anything the platform's net had not yet installed); `route` replaces any earlier one.
void Arm(const AllOffRoute& route);
// The port is about to be given back: nothing may write to it through the old route any more.
// A net that knows where the port can be opened afresh still tries that once at an ending.
void Disarm();

// Lives around each write of the program. A non-zero byte may energise relays (even if its
// write fails, the relays' state is then unknown); a 0 that was written leaves them all off.
// While one lives, a crash on another thread waits (a bounded time) for the write to land
// before the net puts its 0 on the port, so the net's 0 comes last; once the net has taken
// the port over, the constructor refuses with an Exception, and nothing more is written.
class WriteInProgress {
public:
    explicit WriteInProgress(std::uint8_t pattern);
    ~WriteInProgress();
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;

    // The byte has reached the port.
    void Written();
    // Whether the watchdog put its 0 on the port while this write of a motion was on its way,
    // so that the motion may have landed after it.
    bool Overtaken() const;
    // A 0 has reached the port after this write's byte.
    void Undone();

private:
    std::uint8_t pattern_;
    unsigned stallsBefore_;
};

// What the net would do now; for tests.
bool RelaysMayBeOn();

// ---- The watchdog ---------------------------------------------------------------------------
// A thread of the net, started with its writer once the port is held, watches what the relays'
// safety depends on and which no event handler can see fail: the event loop, the display
// server, and the system's requests to end. Each call below is safe from any thread and inside
// a signal handler.
//
// The event loop has come round. From the first call on, a loop that has not come round for
// 2 s while the relays may be on is taken for a hung console: the net puts 0 on the port through
// its own bounded write and marks the relays off. A write of the program that is itself what
// blocks counts the same.
void LoopAlive();
// The display server has answered a round trip. From the first call on, a server that has not
// answered for 2 s while the relays may be on is taken for a frozen display, with the same 0.
void DisplayAnswered();
// The system has asked the program to end by `signal`. If its close handling has not run within
// 1 s while the relays may be on, or the process has not ended within 3 s, the net puts 0 on the
// port (where the relays may be on) and the process ends by that signal, without the loop.
void EndRequested(int signal);
// The close handling of that request has run.
void EndHandled();

// What the net did while the loop or the display did not answer.
struct Stall {
    unsigned seconds = 0;     // how long it lasted, rounded
    bool zeroWritten = false; // the net's 0 reached the port
    bool display = false;     // the display server, not the loop, stopped answering
};
// Called by the event loop each time it comes round, in place of LoopAlive: the stall that is
// over and has not been told yet, once. Until it has been taken, no write of a motion begins.
std::optional<Stall> LoopCameRound();
// Raises the Exception that tells the operator of `stall`; `called` names the program as the
// start of a sentence does ("La consola").
[[noreturn]] void RaiseStall(const Stall& stall, const std::string& called);

} // namespace safety_net
