#include "toolkit/Forms.h"

#include "toolkit/Backend.h"

#include "toolkit/qt/DisplayPress.h"
#include "toolkit/qt/DisplayWake.h"
#include "toolkit/qt/DisplayWatch.h"
#include "toolkit/qt/ErrorBox.h"
#include "toolkit/qt/FontConfigPreload.h"
#include "toolkit/qt/Glyphs.h"
#include "toolkit/qt/InterfacePriority.h"
#include "toolkit/qt/KeyRepeat.h"
#include "toolkit/qt/Native.h"
#include "toolkit/qt/OperatorScreen.h"
#include "toolkit/qt/StartUpResources.h"
#include "toolkit/qt/StopKey.h"
#include "toolkit/qt/SystemRequests.h"
#include "toolkit/qt/Widgets.h"

#include "toolkit/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

// ---- TForm ----------------------------------------------------------------------------------

TForm::TForm(std::string name)
    : TControl(std::move(name), nullptr, std::make_unique<Native>(new FormWidget(*this), true))
{
    Enlist();
    WatchStopKey();
    WatchDisplayPresses();
    WakeWithTheDisplay();
    // After the stop key's filter, so that it runs first and sees the releases that one takes.
    WatchKeyRepeats();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    outerWidth_ = width;
    outerHeight_ = height;
    QWidget* widget = WidgetOf(*this);
    widget->move(left, top);
    widget->resize(width, height);
}

void TForm::SetIcon(const EmbeddedFile& bitmap)
{
    WidgetOf(*this)->setWindowIcon(IconFromBitmap(bitmap));
}

void TForm::Announce(const std::string& message)
{
    // Made with the first message. Found by its class, not with findChild: without a meta-object
    // of its own, findChild would take any widget of the window for it.
    QWidget* window = WidgetOf(*this);
    NotificationWidget* notification = nullptr;
    for (QObject* child : window->children()) {
        if ((notification = dynamic_cast<NotificationWidget*>(child)))
            break;
    }
    if (!notification)
        notification = new NotificationWidget(window);
    notification->Tell(QString::fromStdString(message));
}

void TForm::SetTabOrder(const std::vector<TControl*>& chain)
{
    tabChain_ = chain;
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(WidgetOf(*chain[i - 1]), WidgetOf(*chain[i]));
}

TControl* TForm::ActiveControl() const
{
    QWidget* focused = WidgetOf(*this)->focusWidget();
    for (const auto& control : components_)
        if (WidgetOf(*control) == focused)
            return control.get();
    return nullptr;
}

namespace {

// Moves a window that is not shown yet onto the work area of the screen its layout puts it on,
// where it does not fit at its layout's position. Its outer size is the layout's.
void MoveOntoWorkArea(QWidget* widget, int outerWidth, int outerHeight)
{
    const QPoint at = widget->pos();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || outerWidth <= 0)
        return;
    const QRect area = screen->availableGeometry();
    ScreenRect placed = PlaceOnWorkArea({at.x(), at.y(), outerWidth, outerHeight},
                                        {area.x(), area.y(), area.width(), area.height()});
    // Under a fractional scale the screen rounds a position and a size each on its own: a window
    // put at the area's edge here can pass it by a pixel there.
    const qreal ratio = screen->devicePixelRatio();
    const auto onScreen = [ratio](int pixels) { return qRound(pixels * ratio); };
    while (placed.left > area.x() && onScreen(placed.left) + onScreen(outerWidth) > onScreen(area.x() + area.width()))
        --placed.left;
    while (placed.top > area.y() && onScreen(placed.top) + onScreen(outerHeight) > onScreen(area.y() + area.height()))
        --placed.top;
    if (placed.left != at.x() || placed.top != at.y())
        widget->move(placed.left, placed.top);
}

} // namespace

void TForm::Show()
{
    QWidget* widget = WidgetOf(*this);
    MoveOntoWorkArea(widget, outerWidth_, outerHeight_);
    widget->show();
    widget->activateWindow();
    QTimer::singleShot(0, widget, [this] { FitOuterSize(); });
    // The first control in tab order takes the focus when the window appears, and shows it: the
    // style draws the focus frame only once the keyboard has moved the focus, and Space or Enter
    // work from the start.
    widget->setAttribute(Qt::WA_KeyboardFocusChange);
    if (!tabChain_.empty())
        WidgetOf(*tabChain_.front())->setFocus(Qt::OtherFocusReason);
}

void TForm::FitOuterSize()
{
    // The layout gives the outer size. The window system tells the frame's size only once the
    // window is mapped; where it reports none, the client area is the whole window.
    QWidget* widget = WidgetOf(*this);
    const QSize frame = widget->frameGeometry().size() - widget->geometry().size();
    if (fitted_ || outerWidth_ <= 0 || !widget->isVisible() || (frame.width() <= 0 && frame.height() <= 0))
        return;
    fitted_ = true;
    widget->resize(outerWidth_ - frame.width(), outerHeight_ - frame.height());
}

void TForm::Close()
{
    WidgetOf(*this)->close();
}

bool TForm::Visible() const
{
    return WidgetOf(*this)->isVisible();
}

// ---- TApplication ---------------------------------------------------------------------------

struct TApplication::Impl {
    explicit Impl(std::string programName) : name(std::move(programName)) {}
    // The program takes no command line: Qt sees only the program's name.
    int argc = 1;
    std::string name;
    char* argv[2] = {name.data(), nullptr};
    std::unique_ptr<QApplication> app;
};

std::unique_ptr<TApplication::Impl, TApplication::ImplDeleter> TApplication::MakeImpl(const TProgram& program)
{
    return std::unique_ptr<Impl, ImplDeleter>(new Impl(program.name));
}

void TApplication::ImplDeleter::operator()(Impl* impl) const
{
    delete impl;
}

void TApplication::ReleasePlatform()
{
    impl_->app.reset();
}

// std::exit from an event handler (the console's exit button) never leaves main's scope, so
// the application would outlive the process's clean-up. Exit processing destroys the exiting
// thread's own objects first, before any object of the process (of which the platform's
// clean-up still needs some), and this one ends the application then, as the end of main
// would. Nothing here writes to the port: the windows go without their close handling.
struct TApplication::ReleasedAtExit {
    ReleasedAtExit() = default;
    ReleasedAtExit(const ReleasedAtExit&) = delete;
    ReleasedAtExit& operator=(const ReleasedAtExit&) = delete;
    ~ReleasedAtExit()
    {
        if (Application)
            Application->Release();
    }
};

void TApplication::Initialize()
{
    if (impl_->app)
        return;
    const auto answerRequests = [this] {
        system_requests::Watch([this](system_requests::Request request) {
            OnSystemRequest(request == system_requests::Request::Suspend ? Request::Suspend : Request::End);
        });
    };
    if (QApplication::instance()) {
        // A test made the application: the system's requests still reach the program.
        system_requests::Install();
        answerRequests();
        return;
    }
    // From here on, before Qt starts a thread and before the window's creation can open anything,
    // the system's requests to end or suspend reach the program instead of ending it on the spot.
    system_requests::Install();
    CheckStartUpResources(CalledWithin());
    {
        const FontConfigPreload fonts; // while Qt connects to the display
        impl_->app = OpenOnOperatorScreen(impl_->argc, impl_->argv, program_.name, CalledWithin());
    }
    KeepPaintingThreads(CalledWithin());
    // Once Qt's own threads exist: its display reader is raised with the interface thread, and
    // what either starts from now on runs at the normal policy.
    RaiseInterfaceThreads();
    QApplication::setApplicationName(QString::fromStdString(impl_->name));
    answerRequests();
    thread_local ReleasedAtExit releasedAtExit;
}


void TApplication::Run()
{
    TForm* form = MainForm();
    if (!form)
        return;
    // Requests that came while the window was being created, with no event loop to see them.
    std::optional<Request> pending;
    switch (system_requests::TakePending()) {
    case system_requests::Request::None: break;
    case system_requests::Request::End: pending = Request::End; break;
    case system_requests::Request::Suspend: pending = Request::Suspend; break;
    }
    if (!BeginRun(pending))
        return;
    form->Show();
    // The watchdog's beat, from every event loop that runs from now on.
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [this] { Beat(); });
    beat.start(250);
    Beat();
    WatchDisplay(WidgetOf(*form), watchdog_.displayAnswered);
    QApplication::exec();
    StopWatchingDisplay();
}

namespace {

// The window an error belongs to: the main window while it is up, else the active form, else
// any form on the screen; none once every window has gone.
QWidget* WindowForErrors()
{
    if (Application && Application->MainForm() && Application->MainForm()->Visible())
        return WidgetOf(*Application->MainForm());
    if (auto* active = dynamic_cast<FormWidget*>(QApplication::activeWindow()))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (dynamic_cast<FormWidget*>(window) && window->isVisible())
            return window;
    return nullptr;
}

// Every box bears the caption of the window it belongs to, or else of the main window.
QString BoxTitle(QWidget* window)
{
    if (window && !window->windowTitle().isEmpty())
        return window->windowTitle();
    return QString::fromStdString(Application ? Application->Title() : std::string());
}

} // namespace

bool backend::CanShowBoxes()
{
    return QApplication::instance() != nullptr;
}

bool backend::HasWindowForErrors()
{
    return QApplication::instance() && WindowForErrors();
}

void backend::ShowErrorBox(const std::string& message)
{
    QWidget* window = WindowForErrors();
    ErrorBox::Show(window, BoxTitle(window), QString::fromStdString(message));
}

void backend::LeaveEventLoops(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

void backend::TakeDown(TForm& form)
{
    WidgetOf(form)->hide();
}

void backend::TellEndRequests(void (*told)(int signal))
{
    system_requests::TellEndRequests(told);
}

void backend::SuspendProcess()
{
    system_requests::SuspendNow();
}

void backend::CloseErrorBox()
{
    ErrorBox::CloseOpen();
}

bool backend::ErrorBoxOpen()
{
    return ErrorBox::Open() != nullptr;
}

void backend::ShowLastErrorBox(const std::string& message)
{
    QWidget* window = WindowForErrors();
    // A main window not shown (a program refused as it starts) still says where the box
    // stands: beside the place its layout gives it, clear of another program on its own place.
    QWidget* beside = window;
    if (!beside && Application && Application->MainForm())
        beside = WidgetOf(*Application->MainForm());
    ErrorBox::ShowLast(beside, BoxTitle(window), QString::fromStdString(message));
}

void backend::ReplaceErrorBoxText(const std::string& message, BoxIcon icon)
{
    if (ErrorBox* box = ErrorBox::Open()) {
        box->SetIcon(icon);
        box->SetMessage(QString::fromStdString(message));
    }
}
