#include "BoardFaults.h"

#include <cstdlib>

namespace {

std::optional<int> Count(const std::string& number)
{
    char* end = nullptr;
    const long value = std::strtol(number.c_str(), &end, 10);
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

} // namespace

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
    else
        return false;
    return true;
}

bool BoardFaults::GoneAt(int number) const
{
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
    return text.empty() ? "none" : text;
}
