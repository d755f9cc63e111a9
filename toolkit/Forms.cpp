#include "toolkit/Forms.h"

#include "toolkit/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// What every backend's forms and application share: the bookkeeping of controls and forms, the
// creation and close events, and the boundary through which every event handler runs.

TApplication* Application = nullptr;

// ---- What the operator reads at start-up and at the end -------------------------------------

namespace {

// Said at an ending whose error brought no safety advice of its own.
const char* const kEmergencyStop = "Si la máquina sigue moviéndose, pulse la parada de emergencia de la máquina.";

// The error as the console's last word: the moment first, then the error's own parts, without
// what would hold only for a next order.
std::string LastWord(const std::string& moment, ErrorParts parts, bool adviseEmergencyStop)
{
    parts.outcome = moment + " " + parts.outcome;
    parts.whileRunning.clear();
    if (parts.safety.empty() && adviseEmergencyStop)
        parts.safety = kEmergencyStop;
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
    return LastWord(Called() + " no se ha abierto.", PartsOf(error), false);
}

std::string backend::EndingMessage(const std::exception& error)
{
    return LastWord(Called() + " termina ahora.", PartsOf(error), true);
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
    // While the last message before the end is open, only what makes the machine safe still
    // runs: the console is ending, and no motion starts.
    if (lastBoxOpen_ && button.WhileEnding().empty())
        return false;
    if (!button.OnClick() || !Guard(button.OnClick()))
        return false;
    // The handler went through: what an open box said is over (the lamps show the truth again),
    // or, at the end, the box now says what the stop has done.
    if (lastBoxOpen_) {
        const std::string message = backend::StoppedWhileEnding(button.WhileEnding());
        // The terminal keeps the last word as it keeps every message.
        ToTerminal(message);
        backend::ReplaceErrorBoxText(message);
    } else
        backend::CloseErrorBox();
    return true;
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
        backend::LeaveEventLoops(ExitCode());
        return;
    }
    EndOnRequest(true);
}

void TApplication::EndOnRequest(bool shown)
{
    ending_ = true;
    TForm* form = MainForm();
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
        ToTerminal(Called() + " no se ha suspendido: no ha podido parar la máquina antes.\n" + kEmergencyStop);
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
        const std::string message = backend::EndingMessage(error);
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
    const std::string message = opened ? backend::EndingMessage(error) : backend::StartUpMessage(error);
    ToTerminal(message);
    // While the program ends on the system's request, the message goes to the terminal only.
    if (backend::CanShowBoxes() && !ending_)
        ShowLastBox(message);
}
