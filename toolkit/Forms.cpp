#include "toolkit/Forms.h"

#include "toolkit/Backend.h"

// What every backend's forms and application share: the bookkeeping of controls and forms, the
// creation and close events, and the boundary through which every event handler runs.

TApplication* Application = nullptr;

// ---- TForm ----------------------------------------------------------------------------------

TForm::~TForm()
{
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

void TApplication::AdoptForm(std::unique_ptr<TForm> form)
{
    forms_.push_back(std::move(form));
}

TForm* TApplication::MainForm() const
{
    return forms_.empty() ? nullptr : forms_.front().get();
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
