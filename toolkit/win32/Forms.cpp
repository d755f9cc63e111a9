#include "toolkit/Forms.h"

#include "toolkit/Backend.h"
#include "toolkit/win32/Announcement.h"
#include "toolkit/win32/ErrorBox.h"

#include "toolkit/win32/Glyphs.h"
#include "toolkit/win32/Native.h"
#include "toolkit/win32/Scale.h"
#include "toolkit/win32/Text.h"

#include "toolkit/WindowPlacement.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

const wchar_t* const kFormClass = L"ControlGruaForm";

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return FormMessage(hwnd, message, wParam, lParam);
    } catch (...) {
        ShowCaught();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* FormClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = FormProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The program's icon resource (app/control-grua.rc), the window's only icon.
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = kFormClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
    return kFormClass;
}

std::unique_ptr<TControl::Native> NativeForm()
{
    HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, FormClass(), L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        throw Exception("No se puede crear la ventana (error de Windows " + std::to_string(GetLastError()) + ").");
    auto native = std::make_unique<TControl::Native>(TControl::Native::Kind::Form, hwnd);
    // Every button shows its own hint, also while the window is not the active one.
    native->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    return native;
}

TBitBtn* ButtonOf(HWND hwnd)
{
    return dynamic_cast<TBitBtn*>(ControlOf(hwnd));
}

// The control under the pointer, or the nearest one above it that sets a cursor.
bool SetControlCursor(HWND hwnd)
{
    for (TControl* control = ControlOf(hwnd); control; control = control->Parent()) {
        if (control->Cursor() == crHandPoint) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return true;
        }
    }
    return false;
}

// Restores the focus to the control that had it when the window was last left.
HWND lastFocus = nullptr;

// The application's answer to a request of the system to end, run on the user-interface thread.
std::function<void()> systemRequest;
// The form that requests reach, and whether one came while there was none to reach.
std::atomic<HWND> requestTarget{nullptr};
std::atomic<bool> endPending{false};
DWORD uiThread = 0;

UINT EndRequestMessage()
{
    static const UINT message = RegisterWindowMessageW(L"ControlGrua.EndRequest");
    return message;
}

// Console events (Ctrl+C, Ctrl+Break, the console closed, log-off, shut-down) arrive on a
// thread of the system's: the request goes to the user-interface thread, and this thread waits,
// since returning would let the system end the process before the relays are off.
BOOL WINAPI OnConsoleEvent(DWORD)
{
    endPending.store(true);
    if (HWND target = requestTarget.load())
        PostMessageW(target, EndRequestMessage(), 0, 0);
    else
        PostThreadMessageW(uiThread, WM_QUIT, 1, 0); // leaves a start-up message box
    Sleep(INFINITE); // ends with the process
    return TRUE;
}

// The watchdog's beat, from whichever message loop of the thread runs.
void CALLBACK OnBeat(HWND, UINT, UINT_PTR, DWORD)
{
    try {
        if (Application)
            Application->Beat();
    } catch (...) {
        ShowCaught();
    }
}

} // namespace

void ShowCaught() noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            if (Application)
                Application->ShowException(error);
        } catch (...) {
            if (Application)
                Application->ShowException(Exception("Error interno desconocido."));
        }
    } catch (...) {
        // Showing it failed too: there is nothing left to tell the operator with.
    }
}

namespace {

// The form a key to `hwnd` belongs to: the one of its window, or of the window that owns a box;
// else the main form, so that no window of the program is left without the stop key.
TForm* FormForKey(HWND hwnd)
{
    HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    for (HWND window = root; window; window = GetWindow(window, GW_OWNER))
        if (auto* form = dynamic_cast<TForm*>(ControlOf(window)))
            return form;
    return Application ? Application->MainForm() : nullptr;
}

constexpr LPARAM kWasDown = LPARAM(1) << 30; // the key was down already: a repeat

} // namespace

bool TakeKey(const MSG& message)
{
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (!down && !up)
        return false;
    if (message.wParam == VK_PAUSE) {
        if (down && !(message.lParam & kWasDown))
            if (TForm* form = FormForKey(message.hwnd))
                form->DoStopKey();
        return true;
    }
    // Enter clicks once per press, as Space does: a held Enter, also one held down before the
    // window had the keyboard, arrives here as repeats only.
    return down && message.wParam == VK_RETURN && (message.lParam & kWasDown);
}

LRESULT FormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = dynamic_cast<TForm*>(ControlOf(hwnd));
    if (!form)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND: {
        // Enter arrives from the dialog keys as IDOK and acts on the focused button; Esc arrives
        // as IDCANCEL and does nothing.
        if (LOWORD(wParam) == IDOK && !lParam) {
            if (TBitBtn* focused = ButtonOf(GetFocus()))
                focused->Click();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL && !lParam)
            return 0;
        // A button that acts on press has acted already.
        if (HIWORD(wParam) == BN_CLICKED)
            if (TBitBtn* button = ButtonOf(HWND(lParam))) {
                if (!button->ActsOnPress())
                    button->Click();
                return 0;
            }
        break;
    }
    case WM_DRAWITEM:
        DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        TControl* control = ControlOf(HWND(lParam));
        const TColor background = control ? control->GetNative().color : clBtnFace;
        SetTextColor(HDC(wParam), ToColorRef(control ? control->GetNative().textColor : clWindowText));
        SetBkColor(HDC(wParam), ToColorRef(background));
        return LRESULT(BrushOf(background));
    }
    case WM_ERASEBKGND: {
        RECT all;
        GetClientRect(hwnd, &all);
        FillRect(HDC(wParam), &all, BrushOf(form->GetNative().color));
        return 1;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && SetControlCursor(HWND(wParam)))
            return TRUE;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            lastFocus = GetFocus();
        } else if (lastFocus && IsChild(hwnd, lastFocus)) {
            SetFocus(lastFocus);
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
        // Log-off or shut-down may go ahead: the console ends when it comes.
        return TRUE;
    case WM_ENDSESSION:
        // The session ends once this returns, and the process with it: the close handling runs
        // now, as for the operator's close.
        if (wParam && systemRequest)
            systemRequest();
        return 0;
    case WM_CLOSE:
        if (form->DoClose())
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        error_box::CloseOpen(); // a message still open goes with its window
        PostQuitMessage(0);
        return 0;
    default:
        if (message == EndRequestMessage() && systemRequest) {
            systemRequest();
            return 0;
        }
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- TForm ----------------------------------------------------------------------------------

TForm::TForm(std::string name) : TControl(std::move(name), nullptr, NativeForm())
{
    Enlist();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // Windows takes the outer rectangle, frame included, as the layout gives it.
    outerWidth_ = width;
    outerHeight_ = height;
    SetWindowPos(HwndOf(*this), nullptr, Scaled(left), Scaled(top), Scaled(width), Scaled(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetIcon(const EmbeddedFile&)
{
    // A Windows program's icon is its first icon resource, in every size Windows asks for: the
    // one Explorer and the taskbar show, which the form's class already gives its window.
}

void TForm::SetTabOrder(const std::vector<TControl*>& chain)
{
    // The keyboard goes through the controls in window order, a container's controls where the
    // container stands: put each control, and each container the first time one of its
    // controls comes, behind its siblings in the order of the chain.
    tabChain_ = chain;
    std::vector<TControl*> placed;
    for (TControl* control : chain) {
        std::vector<TControl*> line;
        for (TControl* each = control; each && each != this; each = each->Parent())
            line.insert(line.begin(), each);
        for (TControl* each : line) {
            if (std::find(placed.begin(), placed.end(), each) != placed.end())
                continue;
            placed.push_back(each);
            SetWindowPos(HwndOf(*each), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

TControl* TForm::ActiveControl() const
{
    TControl* focused = ControlOf(GetFocus());
    return focused && focused != this ? focused : nullptr;
}

namespace {

// Moves a window that is not shown yet onto the work area of the monitor it is nearest to, where
// it does not fit at its layout's position.
void MoveOntoWorkArea(HWND hwnd)
{
    RECT outer;
    GetWindowRect(hwnd, &outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    const ScreenRect placed = PlaceOnWorkArea(
        {int(outer.left), int(outer.top), int(outer.right - outer.left), int(outer.bottom - outer.top)},
        {int(work.left), int(work.top), int(work.right - work.left), int(work.bottom - work.top)});
    if (placed.left != outer.left || placed.top != outer.top)
        SetWindowPos(hwnd, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void TForm::Show()
{
    HWND hwnd = HwndOf(*this);
    MoveOntoWorkArea(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    // The focus is shown from the start, not only once the keyboard has been used.
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // The first control in tab order takes the focus when the window appears.
    if (!tabChain_.empty())
        ::SetFocus(HwndOf(*tabChain_.front()));
    UpdateWindow(hwnd);
}

void TForm::Announce(const std::string& message)
{
    if (Visible())
        TellScreenReaders(HwndOf(*this), Widen(message));
}

void TForm::FitOuterSize()
{
    // Nothing to fit: Windows took the outer size when the window was placed.
}

void TForm::Close()
{
    SendMessageW(HwndOf(*this), WM_CLOSE, 0, 0);
}

bool TForm::Visible() const
{
    return IsWindow(HwndOf(*this)) && IsWindowVisible(HwndOf(*this));
}

// ---- TApplication ---------------------------------------------------------------------------

struct TApplication::Impl {
    bool initialized = false;
};

std::unique_ptr<TApplication::Impl, TApplication::ImplDeleter> TApplication::MakeImpl(const TProgram&)
{
    return std::unique_ptr<Impl, ImplDeleter>(new Impl);
}

void TApplication::ImplDeleter::operator()(Impl* impl) const
{
    delete impl;
}

void TApplication::ReleasePlatform()
{
    // Nothing of the platform's outlives the windows.
}

void TApplication::Initialize()
{
    if (impl_->initialized)
        return;
    impl_->initialized = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // From here on, before the window's creation can open anything, the system's requests to
    // end reach the program instead of ending it on the spot.
    uiThread = GetCurrentThreadId();
    systemRequest = [this] { OnSystemRequest(Request::End); };
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}


void TApplication::Run()
{
    TForm* form = MainForm();
    if (!form)
        return;
    // A request that came while the window was being created, with no window to reach.
    if (!BeginRun(endPending.load() ? std::optional(Request::End) : std::nullopt))
        return;
    HWND hwnd = HwndOf(*form);
    requestTarget.store(hwnd);
    if (endPending.load()) {
        EndOnRequest(false);
        return;
    }
    form->Show();
    // The watchdog's beat, from every message loop of this thread from now on (a thread timer's
    // message reaches whichever loop runs, a message box's included).
    const UINT_PTR beat = SetTimer(nullptr, 0, 250, OnBeat);
    Beat();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TakeKey(message))
            continue;
        // The dialog keys on the plain window: Tab and the arrows move the focus, Space and
        // Enter press the focused button.
        if (HWND box = error_box::Open(); box && IsDialogMessageW(box, &message))
            continue;
        if (IsWindow(hwnd) && IsDialogMessageW(hwnd, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, beat);
}

namespace {

// The window an error belongs to: the main window while it is up; none before it is shown and
// once it has gone.
HWND WindowForErrors()
{
    TForm* form = Application ? Application->MainForm() : nullptr;
    return form && form->Visible() ? HwndOf(*form) : nullptr;
}

// The main window, shown or not, owns every box.
HWND BoxOwner()
{
    TForm* form = Application ? Application->MainForm() : nullptr;
    return form && IsWindow(HwndOf(*form)) ? HwndOf(*form) : nullptr;
}

// Every box bears the caption of the window it belongs to, or else of the main window.
std::wstring BoxTitle(HWND window)
{
    wchar_t caption[256] = L"";
    if (window)
        GetWindowTextW(window, caption, 256);
    return caption[0] ? std::wstring(caption) : Widen(Application ? Application->Title() : TProgram{}.name);
}

} // namespace

bool backend::CanShowBoxes()
{
    return true;
}

bool backend::HasWindowForErrors()
{
    return WindowForErrors() != nullptr;
}

void backend::ShowErrorBox(const std::string& message)
{
    HWND window = WindowForErrors();
    error_box::Show(window, BoxTitle(window), Widen(message));
}

void backend::LeaveEventLoops(int exitCode)
{
    PostQuitMessage(exitCode);
}

void backend::TakeDown(TForm& form)
{
    requestTarget.store(nullptr);
    DestroyWindow(HwndOf(form)); // its WM_DESTROY leaves the message loop too
}

void backend::TellEndRequests(void (*)(int))
{
    // Windows sends a GUI program its requests to end as window messages: a loop that does not
    // answer them is the watchdog's case.
}

unsigned backend::InputAgeMs()
{
    // The time of the message being handled (a click's BN_CLICKED comes within the handling of its
    // mouse or key message) is on the same clock as GetTickCount.
    const auto age = static_cast<std::int32_t>(GetTickCount() - static_cast<DWORD>(GetMessageTime()));
    return age > 0 ? unsigned(age) : 0;
}

void backend::SuspendProcess()
{
    // Windows sends a program no request to suspend.
}

void backend::CloseErrorBox()
{
    error_box::CloseOpen();
}

bool backend::ErrorBoxOpen()
{
    return error_box::Open() != nullptr;
}

void backend::ShowLastErrorBox(const std::string& message)
{
    error_box::ShowLast(BoxOwner(), BoxTitle(BoxOwner()), Widen(message));
}

void backend::ReplaceErrorBoxText(const std::string& message, BoxIcon icon)
{
    error_box::Replace(Widen(message), icon);
}
