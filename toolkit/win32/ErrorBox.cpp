// The toolkit's headers before <windows.h>: its macro DEFAULT_CHARSET would hide the toolkit's
// enumerator of that name.
#include "toolkit/win32/Native.h"

#include "toolkit/win32/ErrorBox.h"
#include "toolkit/win32/Accessible.h"
#include "toolkit/win32/Scale.h"

#include "toolkit/BoxPlacement.h"

#include <algorithm>
#include <cstddef>

namespace {

const wchar_t* const kBoxClass = L"ControlGruaErrorBox";
// The box's own ids; 1 and 2 (IDOK, IDCANCEL) are what Enter and Esc send in it.
constexpr int kAcceptId = 100;
constexpr int kTextId = 101;
// At 96 pixels per inch, scaled as the console's layouts are.
const int kMargin = Scaled(12);
const int kIconSide = Scaled(32);
const int kButtonWidth = Scaled(88);
const int kButtonHeight = Scaled(25);
// Narrow enough to stand beside the console on a common screen, wide enough to read.
const int kTextWidth = Scaled(360);

HWND box = nullptr;
HWND boxWindow = nullptr; // the window the box belongs to
backend::BoxIcon boxIcon = backend::BoxIcon::Error;

HFONT MessageFont()
{
    static HFONT font = [] {
        // Built for XP, the structure lacks Vista's last field, a size that every Windows accepts.
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
            return HFONT(GetStockObject(DEFAULT_GUI_FONT));
        return CreateFontIndirectW(&metrics.lfMessageFont);
    }();
    return font;
}

std::wstring TextOf(HWND hwnd)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

// To a screen reader the box is an alert, named by its title, its message the description that
// the reader reads with the name when the alert comes.
AccessibleFacts BoxFacts(HWND hwnd)
{
    AccessibleFacts facts;
    facts.role = ROLE_SYSTEM_ALERT;
    facts.name = TextOf(hwnd);
    facts.description = TextOf(GetDlgItem(hwnd, kTextId));
    return facts;
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kAcceptId || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                DestroyWindow(hwnd);
                return 0;
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            const auto icon = boxIcon == backend::BoxIcon::Information ? IDI_INFORMATION : IDI_ERROR;
            DrawIconEx(dc, kMargin, kMargin, LoadIconW(nullptr, icon), kIconSide, kIconSide, 0, nullptr, DI_NORMAL);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_GETOBJECT: {
            LRESULT answer = 0;
            if (AnswerGetObject(hwnd, wParam, lParam, BoxFacts, answer))
                return answer;
            break;
        }
        case WM_CTLCOLORSTATIC:
            SetBkColor(HDC(wParam), GetSysColor(COLOR_BTNFACE));
            return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            if (hwnd == box) {
                box = nullptr;
                boxWindow = nullptr;
            }
            return 0;
        default:
            break;
        }
    } catch (...) {
        // Nothing may unwind into the system's window code, and the error display has none left.
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* BoxClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = BoxProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kBoxClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
    return kBoxClass;
}

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

HWND CreateBox(HWND window)
{
    // Owned by its window, so that it stays in front of it; with a taskbar button of its own
    // while that window is not shown.
    const DWORD exStyle = kExStyle | (window && IsWindowVisible(window) ? 0 : WS_EX_APPWINDOW);
    HWND hwnd = CreateWindowExW(exStyle, BoxClass(), L"", kStyle, 0, 0, 0, 0, window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return nullptr;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND text = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd,
                                reinterpret_cast<HMENU>(INT_PTR(kTextId)), instance, nullptr);
    // The button's text is the console's own Spanish, whatever the language of Windows.
    HWND accept = CreateWindowExW(0, L"BUTTON", L"Aceptar", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
                                  0, 0, hwnd, reinterpret_cast<HMENU>(INT_PTR(kAcceptId)), instance, nullptr);
    SendMessageW(text, WM_SETFONT, WPARAM(MessageFont()), FALSE);
    SendMessageW(accept, WM_SETFONT, WPARAM(MessageFont()), FALSE);
    return hwnd;
}

RECT WorkArea(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

ScreenRect FromWin32(const RECT& rect)
{
    return {int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top)};
}

// The height of `message` wrapped at `width` in the box's font.
int TextHeight(HWND text, const std::wstring& message, int width)
{
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, MessageFont());
    RECT measured{0, 0, width, 0};
    DrawTextW(dc, message.c_str(), int(message.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    return std::max<int>(measured.bottom, kIconSide);
}

void SetMessage(HWND hwnd, HWND window, const std::wstring& title, const std::wstring& message)
{
    SetWindowTextW(hwnd, title.c_str());
    HWND text = GetDlgItem(hwnd, kTextId);
    SetWindowTextW(text, message.c_str());
    // The box's frame, and its client area around the text: the text's height at the box's
    // width decides the box's height.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    const int textLeft = kMargin + kIconSide + kMargin;
    const auto clientHeightFor = [&](int textWidth) {
        return kMargin + TextHeight(text, message, textWidth) + kMargin + kButtonHeight + kMargin;
    };
    const int minWidth = textLeft + kTextWidth + kMargin + frameWidth;
    const RECT screen = WorkArea(window);
    ScreenRect place;
    // A window not shown (a program refused as it starts) still has its place from its layout:
    // the box stands beside it, clear of another program on its own place.
    if (window && IsWindow(window)) {
        RECT outer;
        GetWindowRect(window, &outer);
        place = PlaceBoxBeside(
            FromWin32(outer), FromWin32(screen), minWidth,
            [&](int width) { return clientHeightFor(width - frameWidth - textLeft - kMargin) + frameHeight; },
            !IsWindowVisible(window));
    } else {
        // No window at all: the middle of the screen, as Windows places its own boxes.
        place.width = minWidth;
        place.height = clientHeightFor(kTextWidth) + frameHeight;
        place.left = int(screen.left + screen.right - place.width) / 2;
        place.top = int(screen.top + screen.bottom - place.height) / 2;
    }
    const int clientWidth = place.width - frameWidth;
    const int clientHeight = place.height - frameHeight;
    const int textWidth = clientWidth - textLeft - kMargin;
    MoveWindow(text, textLeft, kMargin, textWidth, clientHeight - 3 * kMargin - kButtonHeight, FALSE);
    MoveWindow(GetDlgItem(hwnd, kAcceptId), clientWidth - kMargin - kButtonWidth, clientHeight - kMargin - kButtonHeight,
               kButtonWidth, kButtonHeight, FALSE);
    SetWindowPos(hwnd, HWND_TOP, place.left, place.top, place.width, place.height, SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// While a screen reader runs, the box takes the keyboard when it opens, so that it is read; the
// system tells the reader that an alert has come either way. Without a reader the window keeps
// the keyboard: Space or Enter pressed for a console button must reach it.
bool ScreenReaderRuns()
{
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}

void Present(HWND hwnd, bool takeKeyboard)
{
    if (takeKeyboard || ScreenReaderRuns()) {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        SetFocus(GetDlgItem(hwnd, kAcceptId));
    } else {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

// A new message in the open box is news of its own (a stop that went through, or failed, while
// the last message was open): the reader is told that the box's message changed, and that an
// alert has come, so that it reads it.
void Retell(HWND hwnd)
{
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace

namespace error_box {

void Show(HWND window, const std::wstring& title, const std::wstring& message)
{
    if (!box || boxWindow != window) {
        CloseOpen();
        box = CreateBox(window);
        boxWindow = window;
        if (!box)
            return;
    }
    boxIcon = backend::BoxIcon::Error;
    SetMessage(box, window, title, message);
    Present(box, false);
}

void ShowLast(HWND window, const std::wstring& title, const std::wstring& message)
{
    CloseOpen();
    box = CreateBox(window);
    boxWindow = window;
    if (!box)
        return;
    boxIcon = backend::BoxIcon::Error;
    HWND waiting = box;
    SetMessage(box, window, title, message);
    const bool windowUp = window && IsWindowVisible(window);
    Present(box, !windowUp);
    MSG msg;
    while (IsWindow(waiting)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A request to end: the loop that waits for it outside sees it too.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (TakeKey(msg))
            continue;
        // The dialog keys in the box, and on the window for its stops.
        if (IsDialogMessageW(waiting, &msg))
            continue;
        if (windowUp && IsWindow(window) && IsDialogMessageW(window, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (IsWindow(waiting))
        DestroyWindow(waiting);
}

void Replace(const std::wstring& message, backend::BoxIcon icon)
{
    if (!box)
        return;
    boxIcon = icon;
    wchar_t title[256] = L"";
    GetWindowTextW(box, title, 256);
    SetMessage(box, boxWindow, title, message);
    if (IsWindowVisible(box))
        Retell(box);
}

backend::BoxIcon Icon()
{
    return boxIcon;
}

HWND Open()
{
    return box && IsWindowVisible(box) ? box : nullptr;
}

void CloseOpen()
{
    if (box)
        DestroyWindow(box);
    box = nullptr;
    boxWindow = nullptr;
}

} // namespace error_box
