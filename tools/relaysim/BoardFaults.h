#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

// The faults the simulated board can be told to show, as a real port or kernel would.
struct BoardFaults {
    // The kernel refuses an exclusive claim at once, with ENXIO, while anyone else is registered
    // on the port, and lists who is.
    bool claimRefused = false;       // the printer driver lp has the port
    bool portBusy = false;           // another program has the port through ppdev (ppdev0)
    bool noNode = false;             // the kernel lists the port but /dev/parport0 is missing
    bool noPort = false;             // the kernel lists no parallel port at all
    std::set<int> failingWrites;     // these writes (counted from 1) fail with EIO; may be given again
    std::optional<int> goneFrom;     // from this write on, every write fails with ENODEV
    std::optional<int> slowWrite;    // this write is answered only after a second, so that a test
                                     // can act while the program waits in it
    // The port is away for these attempts (from, to; counted as writes are) and back after:
    // a write fails with ENODEV, and so does the claim of an opening while it is away, which
    // counts as an attempt of its own.
    std::optional<std::pair<int, int>> goneBetween;
    // As harsh as a real port that does not hold what it is told: from this write on, every
    // write succeeds and the data register keeps its byte (a port unbound from its driver).
    std::optional<int> deafFrom;
    // Nothing answers at the port's address: the data register reads 0xFF and no relay moves.
    bool empty = false;
    // Another program puts BYTE on the port just before write N (counted as writes are), so
    // that the relays change under the program's feet: N, BYTE.
    std::optional<std::pair<int, std::uint8_t>> otherWriter;

    // Where the board presents its port (not a fault: the I/O address its listing names).
    std::uint16_t base = 0x378;

    // The relay board miswired: for each data line D0..D7 the relay (1..8) it reaches, or none.
    // Lines not named in a wiring fault reach their own relay, D0 RL1 to D7 RL8.
    std::optional<std::array<std::optional<int>, 8>> wiring;

    // The relays (bit n-1 for RLn) that pull in while the data lines carry `latch`.
    std::uint8_t RelaysFor(std::uint8_t latch) const;
    // The data lines (bit n for Dn) that reach relay RL`relay`.
    std::uint8_t LinesOf(int relay) const;

    // Whether the port is away at attempt `number`.
    bool GoneAt(int number) const;

    // Whether write `number` reaches a port that keeps its byte.
    bool DeafAt(int number) const { return empty || (deafFrom && number >= *deafFrom); }

    // Adds the fault `spec` ("claim-refused", "port-busy", "no-node", "no-port",
    // "write-fails=N", "gone-from=N", "slow-write=N", "gone-between=N:M", "deaf-from=N", "empty",
    // "other-writer=N:BYTE", "wiring=Dn:RLm,Dn:none,...");
    // false if it names none.
    bool Add(const std::string& spec);
    std::string Describe() const;
};
