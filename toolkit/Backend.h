#pragma once

#include <exception>
#include <string>

// What the toolkit's shared part asks of the platform's backend, which defines these, and the
// texts both backends show the same way, which the shared part defines. Only the toolkit's own
// sources include this.
namespace backend {

// Closes the error box that is open, if any: the window it belongs to is going, or the problem
// it told of is over.
void CloseErrorBox();

// Shows `message` as the last word before the console ends, and returns once the
// operator has dismissed it (or the system asks the program to end). The console's window, if it
// is up, stays usable meanwhile: its stops must still work.
void ShowLastErrorBox(const std::string& message);

// Gives the box that is open a new message.
void ReplaceErrorBoxText(const std::string& message);

// The message of an error that keeps the console from opening: said once, first.
std::string StartUpMessage(const std::exception& error);

// The message of an error just before the console ends: the ending first, with what to do for
// safety, and nothing that would hold only for a next order.
std::string EndingMessage(const std::exception& error);

// What the last box says once a stop has gone through while it was open.
std::string StoppedWhileEnding(const std::string& done);

} // namespace backend
