#pragma once

#include "relay/Unit2.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the wiring check found: for each data line D0..D7, the relay (1..8 for RL1..RL8) that
// pulled in when that line alone was energised, or none. The board is wired right when line Dn
// reaches relay RL(n+1).
using WiringMap = std::array<std::optional<int>, 8>;

inline constexpr int kDataLines = 8;

// The one relay byte of a step: data line `line` (0..7) alone. Every write of the check that is
// not the all-off byte comes from here, so none has more than one bit set.
RelayPattern LineBit(int line);

// "D2 (patilla 4)": the line and the connector pin it leaves on (D0 is pin 2 ... D7 is pin 9).
std::string LineName(int line);

struct WiringSummary {
    bool correct = false;
    std::vector<std::string> map;          // one line per data line, D0 first
    std::vector<std::string> faults;       // in plain words, or "Cableado correcto"
    std::vector<std::string> consequences; // what the console's motions would energise instead
    // The whole summary, a line each, as the window and the record show it.
    std::string Text() const;
};

WiringSummary Summarize(const WiringMap& found);
