#pragma once

#include <cstdint>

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

private:
    std::uint8_t pattern_;
};

// What the net would do now; for tests.
bool RelaysMayBeOn();

} // namespace safety_net
