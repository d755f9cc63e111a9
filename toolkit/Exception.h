#pragma once

#include <stdexcept>
#include <string>

// What an error tells the operator, in the order it is read: what did not happen; what to do now
// for safety; the remedy; what holds only while the console goes on (an ending leaves it out);
// and the technical detail for whoever maintains the PC. Any part but the first may be empty.
struct ErrorParts {
    std::string outcome{}; // "No se han podido apagar los relés: el puerto paralelo 0x378 no responde."
    std::string safety{};
    std::string remedy{};
    std::string whileRunning{};
    std::string detail{}; // "PPWDATA 0x00 en /dev/parport0: Error de entrada/salida (EIO)"
    // What to do for safety instead when the error keeps the program from opening: nothing it
    // could order has run yet. Empty: `safety` holds then too.
    std::string safetyAtStart{};
};

// The base class of every error the console raises itself. Its message is written for the
// operator: what failed and what to do about it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    explicit Exception(const ErrorParts& parts);

    std::string Message() const;
    // The message's parts; for a message given whole, all of it is the outcome.
    const ErrorParts& Parts() const { return parts_; }

private:
    ErrorParts parts_;
};

// The parts of any error: an Exception's own, or the whole text of another as its outcome.
ErrorParts PartsOf(const std::exception& error);

// The message while the console goes on: every part, each on a line of its own, the detail last
// after "Detalle técnico: ".
std::string MessageWhileRunning(const ErrorParts& parts);
