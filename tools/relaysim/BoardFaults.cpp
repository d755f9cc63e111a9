#include "BoardFaults.h"

#include <cstdlib>

namespace {

std::optional<int> CountAfter(const std::string& spec, const std::string& prefix)
{
    if (spec.rfind(prefix, 0) != 0)
        return std::nullopt;
    const std::string number = spec.substr(prefix.size());
    char* end = nullptr;
    const long value = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0' || value < 1 || value > 1000000)
        return std::nullopt;
    return int(value);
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
        failingWrite = n;
    else if (auto n = CountAfter(spec, "gone-from="))
        goneFrom = n;
    else if (auto n = CountAfter(spec, "slow-write="))
        slowWrite = n;
    else
        return false;
    return true;
}

std::string BoardFaults::Describe() const
{
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (claimRefused) add("claim-refused");
    if (portBusy) add("port-busy");
    if (noNode) add("no-node");
    if (noPort) add("no-port");
    if (failingWrite) add("write-fails=" + std::to_string(*failingWrite));
    if (goneFrom) add("gone-from=" + std::to_string(*goneFrom));
    if (slowWrite) add("slow-write=" + std::to_string(*slowWrite));
    return text.empty() ? "none" : text;
}
