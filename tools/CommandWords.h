#pragma once

// The command line of the project's tools that run another program: options first, each a flag
// or a word with one value after it, then "--" and the program with its own arguments, which are
// never read as options. The tool says what each option means; this says only where words end.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CommandWords {
public:
    // `fail` is called with what is wrong and must not return (it prints the usage and exits).
    CommandWords(int argc, char** argv, std::function<void(const std::string&)> fail)
        : words_(argv + 1, argv + argc), fail_(std::move(fail))
    {
    }

    // The next option, or nothing once "--" or the end of the line has come.
    std::optional<std::string> NextOption()
    {
        if (next_ >= words_.size())
            return std::nullopt;
        if (words_[next_] == "--") {
            ++next_;
            return std::nullopt;
        }
        current_ = words_[next_++];
        return current_;
    }

    // The value of the option just read.
    std::string Value()
    {
        if (next_ >= words_.size()) {
            fail_("missing value after " + current_);
            return {};
        }
        return words_[next_++];
    }

    // What follows "--": the program and its arguments.
    std::vector<std::string> Rest() const { return {words_.begin() + std::ptrdiff_t(next_), words_.end()}; }

private:
    std::vector<std::string> words_;
    std::function<void(const std::string&)> fail_;
    std::size_t next_ = 0;
    std::string current_;
};
