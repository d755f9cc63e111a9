#include "toolkit/Forms.h"

#include "toolkit/Backend.h"
#include "toolkit/InputAge.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// What every backend's forms and application share: the bookkeeping of controls and forms, the
// creation and close events, and the boundary through which every event handler runs.

TApplication* Application = nullptr;

// ---- What the operator reads at start-up and at the end -------------------------------------

namespace {

// Said at an ending whose error brought no safety advice of its own.
const char* const kEmergencyStop = "Si la máquina se mueve, pulse la parada de emergencia.";

// The error as the console's last word: the moment first, then the error's own parts, without
// what would hold only for a next order; before the program has opened, the error's advice for
// that moment. What still works while the message is open goes with what to do now.
std::string LastWord(const std::string& moment, ErrorParts parts, bool opened, const std::string& stillWorking)
{
    parts.outcome = moment + " " + parts.outcome;
    parts.whileRunning.clear();
    if (!opened && !parts.safetyAtStart.empty())
        parts.safety = parts.safetyAtStart;
    if (parts.safety.empty() && opened)
        parts.safety = kEmergencyStop;
    if (!stillWorking.empty())
        parts.safety += (parts.safety.empty() ? "" : "\n") + stillWorking;
    return MessageWhileRunning(parts);
}

// The program as the operator's messages name it.
std::string Called()
{
    return Application ? Application->Called() : TProgram{}.called;
}

} // namespace

std::string backend::StartUpMessage(const std::exception& error)
{
    return LastWord(Called() + " no se ha abierto.", PartsOf(error), false, {});
}

std::string backend::EndingMessage(const std::exception& error, const std::string& stillWorking)
{
    return LastWord(Called() + " termina ahora.", PartsOf(error), true, stillWorking);
}

std::string backend::StoppedWhileEnding(const std::string& done)
{
    return done + "\n" + Called() + " termina cuando cierre este mensaje.";
}

// ---- TForm ----------------------------------------------------------------------------------

namespace {

std::vector<TForm*>& ExistingForms()
{
    static std::vector<TForm*> forms;
    return forms;
}

} // namespace

const std::vector<TForm*>& TForm::Existing()
{
    return ExistingForms();
}

void TForm::Enlist()
{
    ExistingForms().push_back(this);
}

TForm::~TForm()
{
    std::erase(ExistingForms(), this);
    // The controls go first: their native windows belong to the form's, which goes last.
    components_.clear();
}

TControl& TForm::AddComponent(std::unique_ptr<TControl> control)
{
    components_.push_back(std::move(control));
    return *components_.back();
}

TControl* TForm::FindComponent(const std::string& name) const
{
    for (const auto& control : components_)
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

void TForm::DoCreate()
{
    if (onCreate_)
        onCreate_();
}

bool TForm::DoClose()
{
    // A close asked for while one is under way (from the message box of a failed one, say) is
    // that same close: the handler runs once.
    if (closing_)
        return true;
    closing_ = true;
    TCloseAction action = caHide;
    if (onClose_ && !Application->GuardLastStep([&] { onClose_(action); })) {
        // A failed close handler never traps the operator in the window, and the process does
        // not report success afterwards.
        Application->SetExitCode(1);
        action = caHide;
    }
    closing_ = action != caNone;
    if (closing_)
        backend::CloseErrorBox(); // a message still open goes with its window
    return closing_;
}

bool backend::AnnouncementStillToTell()
{
    // A box that is still open once the command is done has just told its own news (a stop that
    // went through while the last box was open): a reader would cut that short for a message
    // that says less.
    return !backend::ErrorBoxOpen();
}

bool TForm::DoStopKey()
{
    if (!onStopKey_)
        return false;
    Application->RunAsButton(onStopKey_, stopKeyDone_);
    return true;
}

bool TForm::DoSuspend()
{
    return !onSuspend_ || Application->Guard(onSuspend_);
}

// ---- TApplication ---------------------------------------------------------------------------

TApplication::TApplication(TProgram program) : program_(std::move(program)), impl_(MakeImpl(program_))
{
    Application = this;
}

TApplication::~TApplication()
{
    Release();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Release()
{
    forms_.clear();
    ReleasePlatform();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form)
{
    forms_.push_back(std::move(form));
}

TForm* TApplication::MainForm() const
{
    return forms_.empty() ? nullptr : forms_.front().get();
}

bool TApplication::RunClick(const TBitBtn& button)
{
    if (lastBoxOpen_ && button.WhileEnding().empty())
        return false;
    if (button.DropsWhenLate())
        if (const unsigned age = backend::InputAgeMs(); age > kLateClickMs) {
            TellLateClick(button, age);
            return false;
        }
    return RunAsButton(button.OnClick(), button.WhileEnding());
}

bool TApplication::RunAsButton(const TNotifyEvent& handler, const std::string& whileEnding)
{
    // While the last message before the end is open, only what makes the machine safe still
    // runs: the console is ending, and no motion starts.
    if (lastBoxOpen_ && whileEnding.empty())
        return false;
    if (!handler || !Guard(handler))
        return false;
    // The handler went through: what an open box said is over (the port holds what the lamps
    // show), or, at the end, the box now says what the stop has written; that is no error.
    if (lastBoxOpen_) {
        const std::string message = backend::StoppedWhileEnding(whileEnding);
        // The terminal keeps the last word as it keeps every message.
        ToTerminal(message);
        backend::ReplaceErrorBoxText(message, backend::BoxIcon::Information);
    } else
        backend::CloseErrorBox();
    return true;
}

void TApplication::TellLateClick(const TBitBtn& button, unsigned ageMs)
{
    // One box for a whole storm of late clicks, however its clicks that still come in time mix
    // with those that do not: a storm is over once no click has been dropped for 5 s.
    const auto now = std::chrono::steady_clock::now();
    const bool sameStorm = lateTold_ && now - lastDropped_ < std::chrono::seconds(5);
    lastDropped_ = now;
    if (sameStorm)
        return;
    lateTold_ = true;
    const std::string seconds = std::to_string((ageMs + 500) / 1000) + " s";
    ShowException(Exception(ErrorParts{
        "No se ha ejecutado la orden «" + button.Text() + "»: su pulsación ha esperado " + seconds + " a que " +
            CalledWithin() + " la atendiera, y una orden tan tardía ya no se ejecuta.",
        "Las paradas se ejecutan siempre, por tarde que lleguen.",
        "Si todavía quiere esa orden, vuelva a pulsar su botón. Si ocurre a menudo, pida al técnico que revise el "
        "equipo, el ratón o la pantalla táctil.",
        "", "pulsación atendida " + std::to_string(ageMs) + " ms después de producirse; se descartan las de más de " +
                std::to_string(kLateClickMs) + " ms"}));
}

void TApplication::ShowLastBox(const std::string& message)
{
    // The window stays usable for its stops alone.
    std::vector<TControl*> disabled;
    for (TForm* form : TForm::Existing())
        for (const auto& control : form->Components())
            if (auto* button = dynamic_cast<TBitBtn*>(control.get());
                button && button->WhileEnding().empty() && button->Enabled()) {
                button->SetEnabled(false);
                disabled.push_back(button);
            }
    lastBoxOpen_ = true;
    backend::ShowLastErrorBox(message);
    lastBoxOpen_ = false;
    for (TControl* control : disabled)
        control->SetEnabled(true);
}

std::string TApplication::StillWorkingWhileEnding() const
{
    // The buttons that stay usable, each kind said once, in the order of the window.
    std::string said;
    for (TForm* form : TForm::Existing())
        for (const auto& control : form->Components())
            if (auto* button = dynamic_cast<TBitBtn*>(control.get());
                button && !button->WhileEnding().empty() && !button->StillWorksWhileEnding().empty() &&
                said.find(button->StillWorksWhileEnding()) == std::string::npos)
                said += (said.empty() ? "" : " ") + button->StillWorksWhileEnding();
    return said;
}

std::string TApplication::CalledWithin() const
{
    // Spanish names start with a capital only at the start of a sentence: "La consola".
    std::string called = program_.called;
    if (!called.empty() && called[0] >= 'A' && called[0] <= 'Z')
        called[0] = char(called[0] - 'A' + 'a');
    return called;
}

std::string TApplication::Title() const
{
    // The window's caption, also for a box shown before the window is, or after it has gone.
    if (TForm* form = MainForm(); form && !form->Text().empty())
        return form->Text();
    return ProgramName();
}

void TApplication::SetWatchdog(TWatchdog watchdog)
{
    watchdog_ = std::move(watchdog);
    backend::TellEndRequests(watchdog_.endRequested);
}

void TApplication::Beat()
{
    if (watchdog_.beat)
        Guard(watchdog_.beat);
}

bool TApplication::Guard(const std::function<void()>& handler)
{
    return RunGuarded(handler, &TApplication::ShowException);
}

bool TApplication::GuardLastStep(const std::function<void()>& handler)
{
    return RunGuarded(handler, &TApplication::ShowExceptionBeforeEnd);
}

bool TApplication::RunGuarded(const std::function<void()>& handler, void (TApplication::*show)(const std::exception&))
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        (this->*show)(error);
    } catch (...) {
        (this->*show)(Exception("Error interno desconocido."));
    }
    return false;
}

// ---- The system's requests to end or suspend ------------------------------------------------

bool TApplication::BeginRun(std::optional<Request> pending)
{
    if (endRequested_ || pending == Request::End) {
        EndOnRequest(false);
        return false;
    }
    if (pending == Request::Suspend)
        SuspendOnRequest();
    running_ = true;
    return true;
}

void TApplication::OnSystemRequest(Request request)
{
    if (ending_)
        return; // the ending under way is not interrupted, nor followed by another
    if (request == Request::Suspend) {
        SuspendOnRequest();
        return;
    }
    TForm* form = MainForm();
    if (!running_ || !form) {
        // During start-up an event loop runs only inside a message box: leave it, and let
        // start-up see the request.
        endRequested_ = true;
        backend::LeaveEventLoops(EXIT_FAILURE);
        return;
    }
    if (form->Closing()) {
        // The window's own close is under way and has made, or is making, its all-off: nothing
        // more is written, only the loops are left.
        ending_ = true;
        if (watchdog_.endHandled)
            watchdog_.endHandled();
        backend::LeaveEventLoops(ExitCode());
        return;
    }
    EndOnRequest(true);
}

void TApplication::EndOnRequest(bool shown)
{
    ending_ = true;
    TForm* form = MainForm();
    // Told before the close handling runs: the request has reached it, and a slow all-off within
    // it is no request left unanswered (the bound to the process's end still holds).
    if (watchdog_.endHandled)
        watchdog_.endHandled();
    // The close handling runs as for the operator's close, but the window closes whatever it
    // says: the system is ending the program.
    form->DoClose();
    if (!shown)
        SetExitCode(EXIT_FAILURE);
    backend::TakeDown(*form);
    backend::LeaveEventLoops(ExitCode());
}

void TApplication::SuspendOnRequest()
{
    TForm* form = MainForm();
    if (running_ && form && !form->DoSuspend()) {
        // The handler could not make it safe to stop here: the program stays, and says why.
        ToTerminal(Called() + " no se ha suspendido: no ha podido apagar los relés antes.\n" + kEmergencyStop);
        return;
    }
    backend::SuspendProcess();
}

// ---- The error display ----------------------------------------------------------------------

void TApplication::ToTerminal(const std::string& message) const
{
    // The message outlives the box on the terminal the program was started from.
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), message.c_str());
    std::fflush(stderr);
}

void TApplication::ShowException(const std::exception& error)
{
    if (lastBoxOpen_) {
        // A stop failed while the last message was open: that message says so now.
        const std::string message = backend::EndingMessage(error, StillWorkingWhileEnding());
        ToTerminal(message);
        backend::ReplaceErrorBoxText(message);
        return;
    }
    if (ending_ || !backend::HasWindowForErrors()) {
        // No window to stand beside: the console never opened, or ends after this message.
        ShowExceptionBeforeEnd(error);
        return;
    }
    ToTerminal(error.what());
    backend::ShowErrorBox(error.what());
}

void TApplication::ShowExceptionBeforeEnd(const std::exception& error)
{
    // A console whose window has come up ends now; one whose window never did has not opened.
    const bool opened = running_ || backend::HasWindowForErrors();
    // While the program ends on the system's request, the message goes to the terminal only.
    const bool boxShown = backend::CanShowBoxes() && !ending_;
    // Beside the window, the box leaves its stops usable, and says so.
    const std::string stillWorking = boxShown && backend::HasWindowForErrors() ? StillWorkingWhileEnding() : "";
    const std::string message = opened ? backend::EndingMessage(error, stillWorking) : backend::StartUpMessage(error);
    ToTerminal(message);
    if (boxShown)
        ShowLastBox(message);
}
