#include "toolkit/Exception.h"

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

std::string Exception::Message() const
{
    return what();
}
