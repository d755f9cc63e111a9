#pragma once

#include <stdexcept>
#include <string>

// The base class of every error the console raises itself. Its message is written for the
// operator: what failed and what to do about it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);

    std::string Message() const;
};
