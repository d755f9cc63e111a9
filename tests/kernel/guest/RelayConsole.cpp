// Stands in for the console inside the emulated PC: it drives the relay output exactly as the
// console does, one step per line of standard input, and answers each step with one line.
//   write 0xHH   WritePort(RelayPortAddress, 0xHH): "ok 0xHH in N ms" or "refused in N ms: MESSAGE"
//   end          returns from main, as the console's normal end does: "ended"
// A message's own line breaks are shown as " | ", so that every answer is one line.

#include "relay/Unit2.h"
#include "toolkit/Exception.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::string OneLine(std::string text)
{
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
        text.replace(at, 1, " | ");
    return text;
}

void Write(const std::string& word)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0' || value > 0xFF) {
        std::printf("bad step: write %s\n", word.c_str());
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    };
    try {
        WritePort(RelayPortAddress, static_cast<RelayPattern>(value));
        std::printf("ok 0x%02lX in %lld ms\n", value, static_cast<long long>(elapsed()));
    } catch (const Exception& error) {
        std::printf("refused in %lld ms: %s\n", static_cast<long long>(elapsed()), OneLine(error.Message()).c_str());
    }
}

} // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "end") {
            std::printf("ended\n");
            return 0;
        }
        if (line.rfind("write ", 0) == 0)
            Write(line.substr(6));
        else
            std::printf("bad step: %s\n", line.c_str());
    }
    return 0;
}
