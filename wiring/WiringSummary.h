#pragma once

#include "relay/Unit2.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// Relays as a set: bit n-1 stands for RLn. 0 is no relay.
using RelaySet = std::uint8_t;

inline constexpr int kDataLines = 8;

// What the wiring check found: for each data line D0..D7, the relays that pulled in when that
// line alone was energised. The board is wired right when line Dn reaches relay RL(n+1) alone.
using WiringMap = std::array<RelaySet, kDataLines>;

// The set of relay `relay` (1..8) alone.
constexpr RelaySet RelayBit(int relay)
{
    return RelaySet(1u << (relay - 1));
}

// The one relay byte of a step: data line `line` (0..7) alone. Every write of the check that is
// not the all-off byte comes from here, so none has more than one bit set.
RelayPattern LineBit(int line);

// "D2 (patilla 4)": the line and the connector pin it leaves on (D0 is pin 2 ... D7 is pin 9).
std::string LineName(int line);

// "RL3", "RL3 y RL4", "ningún relé".
std::string RelayNames(RelaySet relays);

struct WiringSummary {
    bool correct = false;
    std::string verdict;                   // "Cableado correcto", "Cableado incorrecto: 2 fallos", ...
    std::vector<std::string> dangers;      // why the machine must not get power yet, if it must not
    std::vector<std::string> faults;       // what is wrong, in plain words
    std::vector<std::string> consequences; // what each of the console's motions would do instead
    std::vector<std::string> map;          // one line per data line, D0 first
    std::string cableOut;                  // what the step with the cable out found
    // The whole summary, a line each, verdict first, as the window and the record show it.
    std::string Text() const;
};

// `cableOut`: the relays that pulled in with the cable unplugged, if that step was taken.
WiringSummary Summarize(const WiringMap& found, std::optional<RelaySet> cableOut = std::nullopt);
