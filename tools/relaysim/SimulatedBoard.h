#pragma once

#include "BoardFaults.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

// What the board shows at one moment.
struct BoardState {
    int writes = 0;                    // data-register writes that reached the board
    std::optional<std::uint8_t> latch; // the byte on the data lines, once written
    std::uint8_t relays = 0;           // the relays pulled in (bit n-1 for RLn), as the board is wired
    std::string lastWriteTime;
    bool claimed = false;
    std::optional<std::string> ended; // how the program on the board ended, once it has
};

// A parallel port at 0x378 (parport0) with a relay board on its data lines, in a umockdev
// testbed: a program started with the testbed's preload sees the port in /proc and /dev and
// drives it through ppdev. Every request is answered and written to the log, one line each:
//   write N 0xHH HH:MM:SS.mmm at SECONDS.MICROS    a data-register write that reached the
//                                relays, and the instant it reached the board's handler
//                                (seconds since 1970); on a miswired board followed by
//                                "relays RLn ..." or "relays none"
//   refused N 0xHH HH:MM:SS.mmm ERRNO    a write that an injected fault failed
//   deaf N 0xHH HH:MM:SS.mmm     a write that succeeded and left the register as it was
//   other-writer 0xHH HH:MM:SS.mmm    another program put that byte on the port
// Reads of the data register (PPRDATA) are answered from it, 0xFF where nothing answers.
// and open, exclusive, claim, claim-refused ENXIO, release, close, exit STATUS, signal N.
// Several programs may open the port, as several may open /dev/parport0; as with the kernel's
// exclusive registration, the first to claim it holds it until it closes the device, and
// every other claim meanwhile is refused with ENXIO, ppdev0 being listed as the port's user.
class SimulatedBoard {
public:
    using Listener = std::function<void(const BoardState&, const std::string& line)>;

    SimulatedBoard(BoardFaults faults, std::FILE* log);
    ~SimulatedBoard();
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // Builds the testbed; afterwards child processes find the port. Throws std::runtime_error.
    void Start();

    // Called for every event, on the thread that answers the port (not the caller's).
    void SetListener(Listener listener);

    void ProgramEnded(const std::string& how);
    BoardState State() const;
    const BoardFaults& Faults() const { return faults_; }

private:
    static int OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self);
    static void OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, void* self);
    static void OnVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self);
    void Answer(UMockdevIoctlClient* client);
    void AnswerWrite(UMockdevIoctlClient* client);
    void AnswerRead(UMockdevIoctlClient* client);
    // Puts the other program's byte on the port when write `number` is next; with the mutex held.
    void LetTheOtherWriterIn(int number);
    // Sets the data lines to `byte`; with the mutex held.
    void Latch(std::uint8_t byte, const std::string& time);
    // Holds back the answer to the slow write, if this is it; true when it did.
    bool HoldBackSlowWrite(UMockdevIoctlClient* client);
    void Record(const std::string& line);
    // Lists or unlists the program registered on the port as the kernel does, by name.
    void ListRegistered(bool listed);
    // Whether a program other than `client` is registered on the port.
    bool HeldByAnother(UMockdevIoctlClient* client);
    void Unregister();

    BoardFaults faults_;
    std::FILE* log_;
    UMockdevTestbed* testbed_ = nullptr;
    UMockdevIoctlBase* handler_ = nullptr;
    mutable std::mutex mutex_;
    BoardState state_;
    int requests_ = 0; // data-register writes asked for, failed ones included
    bool slowWriteHeld_ = false;
    bool otherWriterDone_ = false;
    bool readBackPending_ = false; // a write was answered and not read back yet
    std::string root_;                           // the testbed's root folder
    UMockdevIoctlClient* registered_ = nullptr;  // registered on the port, from its first claim to its close (a reference)
    UMockdevIoctlClient* claimedBy_ = nullptr;   // has the port claimed now
    Listener listener_;
};
