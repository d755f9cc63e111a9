/*
 * Joins an error's separate parts into the single text that what() carries, and turns any
 * exception back into parts, so that a caller can change one part and join them again.
 */
#include "toolkit/Exception.h"

Exception::Exception(const std::string& message) : std::runtime_error(message), parts_{message} {}

Exception::Exception(const ErrorParts& parts) : std::runtime_error(MessageWhileRunning(parts)), parts_(parts) {}

std::string Exception::Message() const
{
    return what();
}

ErrorParts PartsOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Parts();
    return {error.what()};
}

std::string MessageWhileRunning(const ErrorParts& parts)
{
    std::string message = parts.outcome;
    const auto line = [&](const std::string& text) {
        if (!text.empty())
            message += "\n" + text;
    };
    line(parts.safety);
    // The remedy and `whileRunning` share one line, with a space only when both have text;
    // otherwise at most one adds anything.
    if (!parts.remedy.empty() && !parts.whileRunning.empty())
        line(parts.remedy + " " + parts.whileRunning);
    else
        line(parts.remedy + parts.whileRunning);
    if (!parts.detail.empty())
        line("Detalle técnico: " + parts.detail + ".");
    return message;
}
