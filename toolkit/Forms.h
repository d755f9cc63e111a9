#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Exception.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TCloseAction&)>;

// A top-level window that owns its controls. Its creation event fires once the derived window
// has been built; its close event may keep the window open by setting the action to caNone.
class TForm : public TControl {
public:
    explicit TForm(std::string name = "Form");
    ~TForm() override;

    void SetBounds(int left, int top, int width, int height) override;
    // The window's icon from a bitmap; a Windows program shows its icon resource instead.
    void SetIcon(const EmbeddedFile& bitmap);

    void SetOnCreate(TNotifyEvent handler) { onCreate_ = std::move(handler); }
    void SetOnClose(TCloseEvent handler) { onClose_ = std::move(handler); }
    // Runs before the process is suspended (Ctrl+Z in its terminal); the process is suspended
    // only once it has returned without an error.
    void SetOnSuspend(TNotifyEvent handler) { onSuspend_ = std::move(handler); }
    // The stop key (Pause, "Pausa/Inter"): it runs `handler` from anywhere in the program,
    // whatever has the focus and with a message box open, once per press, on the key's press.
    // `done` is what the last message before the end says once it has gone through, as for a
    // button that stays usable then; empty: the key goes out of use then.
    void SetOnStopKey(TNotifyEvent handler, std::string done = {})
    {
        onStopKey_ = std::move(handler);
        stopKeyDone_ = std::move(done);
    }
    // Called by the backend when the stop key goes down in one of the program's windows, this
    // form's or a box of it; returns whether the form has a stop key.
    bool DoStopKey();

    // Takes ownership of a control whose parent is this form or one of its controls.
    TControl& AddComponent(std::unique_ptr<TControl> control);
    TControl* FindComponent(const std::string& name) const;
    const std::vector<std::unique_ptr<TControl>>& Components() const { return components_; }

    // The control called `name`, of class T; raises an Exception if there is none.
    template <class T>
    T& Component(const std::string& name) const
    {
        if (auto* control = dynamic_cast<T*>(FindComponent(name)))
            return *control;
        throw Exception("La ventana no tiene el control «" + name + "» de la clase esperada.");
    }

    // Tab order of the whole window, and the control that takes the focus first.
    void SetTabOrder(const std::vector<TControl*>& chain);
    TControl* ActiveControl() const;

    void Show();
    void Close();
    bool Visible() const;

    // Tells a screen reader `message` as soon as the event at hand has been handled, wherever the
    // focus is, and leaves the focus and the window's look as they are: for a change in the window
    // away from where the operator acted (a lamp). Each call is told once, the same message again
    // as well; nothing is told while the window is not shown, nor while a message box is still
    // open once the event has been handled: the box's own news is told then.
    void Announce(const std::string& message);

    void DoCreate();
    // Called by the backend when the window system asks to close; returns whether it may close.
    bool DoClose();
    // Whether a close is under way or has been done.
    bool Closing() const { return closing_; }
    // Returns whether the suspend handler, if any, ran without an error.
    bool DoSuspend();
    // Every form that exists, in creation order.
    static const std::vector<TForm*>& Existing();

    // Called by the backend whenever the window has moved: the window system may tell the
    // frame's size only then, and the layout's size is the outer one.
    void FitOuterSize();

private:
    // Called by each backend's constructor.
    void Enlist();

    TNotifyEvent onCreate_;
    TCloseEvent onClose_;
    TNotifyEvent onSuspend_;
    TNotifyEvent onStopKey_;
    std::string stopKeyDone_;
    int outerWidth_ = 0;
    int outerHeight_ = 0;
    bool fitted_ = false;
    bool closing_ = false;
    std::vector<std::unique_ptr<TControl>> components_;
    std::vector<TControl*> tabChain_;
};

// Who the program is: to the system (the name its messages on the terminal bear) and to the
// operator (how its messages speak of it: "La consola termina ahora.").
struct TProgram {
    std::string name = "control-grua";
    std::string called = "La consola";
};

// What the toolkit tells a watchdog of the program's that runs without the event loop.
struct TWatchdog {
    // Runs on the user-interface thread at least four times a second while an event loop runs
    // (a message box's included), through the handler boundary: the loop has come round.
    TNotifyEvent beat;
    // Plain functions, called from a thread of the toolkit's own or from a signal handler: the
    // display server has answered a round trip (where the toolkit watches the display); the
    // system has asked the program to end by `signal`; the close handling of that request has run.
    void (*displayAnswered)() = nullptr;
    void (*endRequested)(int signal) = nullptr;
    void (*endHandled)() = nullptr;
};

// The application object: the event loop, the main form, and the one boundary through which
// every event handler runs, so that no exception ever reaches the backend's event dispatch.
class TApplication {
public:
    explicit TApplication(TProgram program = {});
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();

    template <class F>
    void CreateForm(F*& reference)
    {
        auto form = std::make_unique<F>();
        reference = form.get();
        TForm& created = *form;
        AdoptForm(std::move(form));
        created.DoCreate();
    }

    // Shows the main form and processes events until it closes. A request of the system to end
    // the program closes the main form as the operator would; one that came during start-up
    // runs its close handling without showing it, and the exit code is then 1.
    void Run();

    // Shows the error's message to the operator in the one message box, beside the window and
    // without blocking it; the call returns at once. With no window up, the console is about to
    // end: the message says so and the call returns once the operator has dismissed it. While the
    // program ends on the system's request, the message goes to the terminal only.
    void ShowException(const std::exception& error);

    // Shows the error as the last word before the console ends: the message says that it ends
    // now, and the call returns once the operator has dismissed it.
    void ShowExceptionBeforeEnd(const std::exception& error);

    // Runs `handler`; an error that leaves it is shown and the call returns false.
    bool Guard(const std::function<void()>& handler);

    // Runs a button's click handler through Guard. Once a handler has gone through, the box of an
    // earlier failure goes. While the last message before the end is open, only a button that
    // stays usable then runs, and its success replaces that message with what it has done.
    bool RunClick(const TBitBtn& button);
    // The same for any handler that a control or a key runs as a button would, `whileEnding`
    // being what the button's WhileEnding() would be.
    bool RunAsButton(const TNotifyEvent& handler, const std::string& whileEnding);

    // Runs the last step before the console ends (its window's close, its exit); an error that
    // leaves it is shown by ShowExceptionBeforeEnd and the call returns false.
    bool GuardLastStep(const std::function<void()>& handler);

    // Tells `watchdog` from now on how the event loop, the display and the system's requests fare.
    void SetWatchdog(TWatchdog watchdog);
    // Called by the backend's event loops: runs the watchdog's beat.
    void Beat();

    // The process's exit status: 0 unless a window's close handling failed.
    int ExitCode() const { return exitCode_; }
    void SetExitCode(int code) { exitCode_ = code; }

    TForm* MainForm() const;
    // The title of every message box: the main window's caption, or the program's name while
    // there is no window.
    std::string Title() const;
    std::string ProgramName() const { return program_.name; }
    // How the operator's messages name the program, at the start of a sentence and within one.
    std::string Called() const { return program_.called; }
    std::string CalledWithin() const;
    // What the last message before the end says of the buttons that still work while it is open.
    std::string StillWorkingWhileEnding() const;
    // Whether the last message before the end is open.
    bool LastBoxOpen() const { return lastBoxOpen_; }

private:
    // What the system asks of a running program: each backend turns its own signals or
    // messages into these, and the application answers them the same way on every platform.
    enum class Request { End, Suspend };

    void AdoptForm(std::unique_ptr<TForm> form);
    // Called by Run before the main form is shown, with a request that came while no event loop
    // could see it; returns whether the form is to be shown and its events processed.
    bool BeginRun(std::optional<Request> pending);
    void OnSystemRequest(Request request);
    void EndOnRequest(bool shown);
    void SuspendOnRequest();
    // Ends the windows, then the platform's side of the toolkit; does nothing the second time.
    void Release();
    struct ReleasedAtExit;
    bool RunGuarded(const std::function<void()>& handler, void (TApplication::*show)(const std::exception&));
    // Copies a message to the terminal the program was started from, under the program's name.
    void ToTerminal(const std::string& message) const;
    // Shows the last box and waits for the operator, the window usable for its stops alone.
    void ShowLastBox(const std::string& message);
    // Tells the operator that a click came too late to be run.
    void TellLateClick(const TBitBtn& button, unsigned ageMs);

    // The platform's part: each backend makes it, ends its side of the toolkit and deletes it.
    struct Impl;
    struct ImplDeleter {
        void operator()(Impl* impl) const;
    };
    static std::unique_ptr<Impl, ImplDeleter> MakeImpl(const TProgram& program);
    void ReleasePlatform();
    TProgram program_;
    std::unique_ptr<Impl, ImplDeleter> impl_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TWatchdog watchdog_;
    int exitCode_ = 0;
    bool running_ = false;      // the main form has been shown
    bool ending_ = false;       // the system asked to end, and the ending is under way
    bool endRequested_ = false; // asked during start-up, before the main form was shown
    bool lastBoxOpen_ = false;  // the last message before the end is open
    // Late clicks are told once per storm: until none has been dropped for a few seconds.
    bool lateTold_ = false;
    std::chrono::steady_clock::time_point lastDropped_{};
};

// The one application object of the process, set while it exists.
extern TApplication* Application;
