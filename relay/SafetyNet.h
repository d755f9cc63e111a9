#pragma once

#include <cstdint>

// The last line of defence of the relays. While the console holds the port, an ending that no
// event handler sees (a crash, an exit called from inside the toolkit when the display is lost)
// still puts 0 on the port, with one operation that is safe inside a signal handler. It does so
// only while the relays may be on: after the console's own all-off it writes nothing more.

// How to put 0 on the port that is held, with a single async-signal-safe operation.
struct AllOffRoute {
    int ppdevFd = -1;              // one PPWDATA on this descriptor, or
    std::uint16_t directIoAddress = 0; // one output instruction to this address (granted thread only)
    void (*writeZero)() = nullptr; // or a backend's own single operation (Windows: the driver library's)
};

namespace safety_net {

// The port is held and can be written this way. The first call installs the crash handlers
// and the exit hook; `route` replaces any earlier one.
void Arm(const AllOffRoute& route);
// The port is about to be given back: nothing may write to it any more.
void Disarm();

// Around each write of the program: a non-zero byte may energise relays (even if its write
// fails, the relays' state is then unknown); a 0 that was written leaves them all off.
void BeforeWrite(std::uint8_t pattern);
void AfterWrite(std::uint8_t pattern);

// What the net would do now; for tests.
bool RelaysMayBeOn();

} // namespace safety_net
