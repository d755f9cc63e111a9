/*
 * Turns fault texts into the settings of the simulated board and answers questions from them. Add
 * takes one text at a time, so a set of faults is built by repeated calls, and a malformed text
 * returns false with the settings unchanged. RelaysFor and LinesOf read the wiring in opposite
 * directions, both taking an unset wiring as line n to relay n+1. Describe writes the faults back
 * in the spelling that Add reads.
 */
#include "BoardFaults.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::optional<int> Count(const std::string& number)
{
    char* end = nullptr;
    const long value = std::strtol(number.c_str(), &end, 10);
    // strtol saturates on overflow, so a number too long for it still fails the upper limit, which
    // also keeps the cast to int exact. "12x" fails because end stops at the x.
    if (number.empty() || *end != '\0' || value < 1 || value > 1000000)
        return std::nullopt;
    return int(value);
}

std::optional<int> CountAfter(const std::string& spec, const std::string& prefix)
{
    if (spec.rfind(prefix, 0) != 0)
        return std::nullopt;
    return Count(spec.substr(prefix.size()));
}

// "N:M" after the prefix, with N <= M.
std::optional<std::pair<int, int>> RangeAfter(const std::string& spec, const std::string& prefix)
{
    if (spec.rfind(prefix, 0) != 0)
        return std::nullopt;
    const std::string range = spec.substr(prefix.size());
    const auto colon = range.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const auto from = Count(range.substr(0, colon));
    const auto to = Count(range.substr(colon + 1));
    if (!from || !to || *from > *to)
        return std::nullopt;
    return std::pair{*from, *to};
}

std::array<std::optional<int>, 8> RightWiring()
{
    std::array<std::optional<int>, 8> wiring;
    for (int line = 0; line < 8; ++line)
        wiring[line] = line + 1;
    return wiring;
}

// "D2:RL4,D3:RL3,D5:none" onto `wiring`; false if any part is not of that form or a line is
// named twice.
bool ParseWiring(const std::string& list, std::array<std::optional<int>, 8>& wiring)
{
    std::set<int> named;
    std::size_t start = 0;
    // With <= an empty list, or one ending in a comma, yields a last empty part, which the length
    // check then refuses.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string part = list.substr(start, end - start);
        start = end + 1;
        if (part.size() < 4 || part[0] != 'D' || part[1] < '0' || part[1] > '7' || part[2] != ':')
            return false;
        const int line = part[1] - '0';
        const std::string relay = part.substr(3);
        if (!named.insert(line).second)
            return false;
        if (relay == "none")
            wiring[line].reset();
        else if (relay.size() == 3 && relay.rfind("RL", 0) == 0 && relay[2] >= '1' && relay[2] <= '8')
            wiring[line] = relay[2] - '0';
        else
            return false;
    }
    return true;
}

} // namespace

// A count that does not parse gives nothing, so "slow-write=0" falls through the remaining
// branches to the final false. Repeating a fault adds to failingWrites and to the wiring, but
// replaces an earlier number or range of the others.
bool BoardFaults::Add(const std::string& spec)
{
    if (spec == "claim-refused")
        claimRefused = true;
    else if (spec == "port-busy")
        portBusy = true;
    else if (spec == "no-node")
        noNode = true;
    else if (spec == "no-port")
        noPort = true;
    else if (auto n = CountAfter(spec, "write-fails="))
        failingWrites.insert(*n);
    else if (auto n = CountAfter(spec, "gone-from="))
        goneFrom = n;
    else if (auto n = CountAfter(spec, "slow-write="))
        slowWrite = n;
    else if (auto range = RangeAfter(spec, "gone-between="))
        goneBetween = range;
    else if (auto n = CountAfter(spec, "deaf-from="))
        deafFrom = n;
    else if (spec == "empty")
        empty = true;
    else if (spec.rfind("other-writer=", 0) == 0) {
        const std::string value = spec.substr(13);
        const auto colon = value.find(':');
        if (colon == std::string::npos)
            return false;
        const auto n = Count(value.substr(0, colon));
        const std::string byte = value.substr(colon + 1);
        char* end = nullptr;
        // Base 0 lets the byte be written as 255, 0xFF or, with a leading zero, in octal: 010 is
        // 8.
        const unsigned long parsed = std::strtoul(byte.c_str(), &end, 0);
        if (!n || byte.empty() || *end != '\0' || parsed > 0xFF)
            return false;
        otherWriter = std::pair{*n, std::uint8_t(parsed)};
    }
    else if (spec.rfind("wiring=", 0) == 0) {
        // ParseWiring may alter some lines before it meets a bad part, so it works on a copy. A
        // second wiring fault starts from the first and keeps its changes to the lines it does not
        // name.
        auto changed = wiring.value_or(RightWiring());
        if (!ParseWiring(spec.substr(7), changed))
            return false;
        wiring = changed;
    } else
        return false;
    return true;
}

std::uint8_t BoardFaults::RelaysFor(std::uint8_t latch) const
{
    if (!wiring)
        return latch;
    // With D2 wired to RL4, a latch of 0x04 gives 0x08. Lines that share a relay are ORed, so
    // either one pulls it in.
    std::uint8_t relays = 0;
    for (int line = 0; line < 8; ++line)
        if ((latch & (1 << line)) && (*wiring)[line])
            relays |= std::uint8_t(1 << (*(*wiring)[line] - 1));
    return relays;
}

std::uint8_t BoardFaults::LinesOf(int relay) const
{
    std::uint8_t lines = 0;
    // A line wired to none holds an empty optional, which equals no relay number, so it is left
    // out.
    for (int line = 0; line < 8; ++line)
        if ((wiring ? (*wiring)[line] : std::optional<int>(line + 1)) == relay)
            lines |= std::uint8_t(1 << line);
    return lines;
}

bool BoardFaults::GoneAt(int number) const
{
    // Both ends of the range count: 3:5 covers attempts 3, 4 and 5.
    return (goneFrom && number >= *goneFrom) ||
           (goneBetween && number >= goneBetween->first && number <= goneBetween->second);
}

std::string BoardFaults::Describe() const
{
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (claimRefused) add("claim-refused");
    if (portBusy) add("port-busy");
    if (noNode) add("no-node");
    if (noPort) add("no-port");
    for (int n : failingWrites)
        add("write-fails=" + std::to_string(n));
    if (goneFrom) add("gone-from=" + std::to_string(*goneFrom));
    if (slowWrite) add("slow-write=" + std::to_string(*slowWrite));
    if (goneBetween)
        add("gone-between=" + std::to_string(goneBetween->first) + ":" + std::to_string(goneBetween->second));
    if (deafFrom) add("deaf-from=" + std::to_string(*deafFrom));
    if (empty) add("empty");
    if (otherWriter) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", otherWriter->second);
        add("other-writer=" + std::to_string(otherWriter->first) + ":" + byte);
    }
    // Only lines moved off their own relay are listed, so a wiring that names just D0:RL1 adds
    // nothing to the text.
    if (wiring) {
        std::string changes;
        for (int line = 0; line < 8; ++line) {
            const auto relay = (*wiring)[line];
            if (relay == line + 1)
                continue;
            changes += (changes.empty() ? "" : ",") + ("D" + std::to_string(line)) + ":" +
                       (relay ? "RL" + std::to_string(*relay) : std::string("none"));
        }
        if (!changes.empty())
            add("wiring=" + changes);
    }
    return text.empty() ? "none" : text;
}
