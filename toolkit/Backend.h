#pragma once

#include <exception>
#include <string>

class TForm;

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

// What the box shows beside its message: an error, or news that is not one (a stop that went
// through while the last message was open).
enum class BoxIcon { Error, Information };

// Whether an error box is open.
bool ErrorBoxOpen();

// Whether a message given to TForm::Announce during the event just handled is still to be told,
// asked by each backend when the event is done and the message's turn comes.
bool AnnouncementStillToTell();

// Gives the box that is open a new message, with `icon`.
void ReplaceErrorBoxText(const std::string& message, BoxIcon icon = BoxIcon::Error);

// Whether the platform's side of the toolkit is up, so that a box can be shown at all.
bool CanShowBoxes();

// Whether one of the program's windows is on the screen for an error box to stand beside.
bool HasWindowForErrors();

// Shows `message` in the one error box beside that window, without blocking it; returns at once.
void ShowErrorBox(const std::string& message);

// Leaves every event loop that runs, a message box's included; the outermost one ends with
// `exitCode`.
void LeaveEventLoops(int exitCode);

// Takes `form` off the screen for good, without its close handling: that has run already.
void TakeDown(TForm& form);

// Stops the process as Ctrl+Z in its terminal would, until it is continued. Where the system
// sends no request to suspend, nothing.
void SuspendProcess();

// From now on tells `told` of each request to end, from the signal handler that receives it,
// where the system sends signals; elsewhere, nothing.
void TellEndRequests(void (*told)(int signal));

// How many milliseconds ago the input event now being handled happened; 0 when none is being
// handled or its time is unknown.
unsigned InputAgeMs();

// The message of an error that keeps the console from opening: said once, first.
std::string StartUpMessage(const std::exception& error);

// The message of an error just before the console ends: the ending first, with what to do for
// safety, and nothing that would hold only for a next order. `stillWorking` says which buttons
// still work while the message is open, where the window stays up beside it.
std::string EndingMessage(const std::exception& error, const std::string& stillWorking = {});

// What the last box says once a stop has gone through while it was open.
std::string StoppedWhileEnding(const std::string& done);

} // namespace backend
