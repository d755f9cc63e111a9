// The toolkit's headers before <windows.h>: its macro DEFAULT_CHARSET would hide the toolkit's
// enumerator of that name.
#include "toolkit/win32/Native.h"

#include "toolkit/win32/ErrorBox.h"

#include <algorithm>
#include <cstddef>

namespace {

const wchar_t* const kBoxClass = L"ControlGruaErrorBox";
// The box's own ids; 1 and 2 (IDOK, IDCANCEL) are what Enter and Esc send in it.
constexpr int kAcceptId = 100;
constexpr int kTextId = 101;
constexpr int kMargin = 12;
constexpr int kIconSide = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 25;
// Narrow enough to stand beside the console on a common screen, wide enough to read.
constexpr int kTextWidth = 360;
constexpr int kGap = 8; // between the window and the box

HWND box = nullptr;
HWND boxWindow = nullptr; // the window the box belongs to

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
            DrawIconEx(dc, kMargin, kMargin, LoadIconW(nullptr, IDI_ERROR), kIconSide, kIconSide, 0, nullptr, DI_NORMAL);
            EndPaint(hwnd, &paint);
            return 0;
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

// Where the box stands: to the right of the window, else below, else to the left, else above,
// wholly on the screen; where it fits nowhere, in the screen's corner farthest from the window.
POINT PlaceBeside(HWND window, SIZE size)
{
    const RECT screen = WorkArea(window);
    if (!window || !IsWindowVisible(window))
        return {(screen.left + screen.right - size.cx) / 2, (screen.top + screen.bottom - size.cy) / 2};
    RECT outer;
    GetWindowRect(window, &outer);
    const auto clampY = [&](LONG y) { return std::clamp<LONG>(y, screen.top, std::max(screen.top, screen.bottom - size.cy)); };
    const auto clampX = [&](LONG x) { return std::clamp<LONG>(x, screen.left, std::max(screen.left, screen.right - size.cx)); };
    if (outer.right + kGap + size.cx <= screen.right)
        return {outer.right + kGap, clampY(outer.top)};
    if (outer.bottom + kGap + size.cy <= screen.bottom)
        return {clampX(outer.left), outer.bottom + kGap};
    if (outer.left - kGap - size.cx >= screen.left)
        return {outer.left - kGap - size.cx, clampY(outer.top)};
    if (outer.top - kGap - size.cy >= screen.top)
        return {clampX(outer.left), outer.top - kGap - size.cy};
    const bool right = (outer.left - screen.left) < (screen.right - outer.right);
    const bool below = (outer.top - screen.top) < (screen.bottom - outer.bottom);
    return {right ? screen.right - size.cx : screen.left, below ? screen.bottom - size.cy : screen.top};
}

void SetMessage(HWND hwnd, HWND window, const std::wstring& title, const std::wstring& message)
{
    SetWindowTextW(hwnd, title.c_str());
    HWND text = GetDlgItem(hwnd, kTextId);
    SetWindowTextW(text, message.c_str());
    // The text's height at the box's width decides the box's height.
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, MessageFont());
    RECT measured{0, 0, kTextWidth, 0};
    DrawTextW(dc, message.c_str(), int(message.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    const int textHeight = std::max<int>(measured.bottom, kIconSide);
    const int textLeft = kMargin + kIconSide + kMargin;
    const int clientWidth = textLeft + kTextWidth + kMargin;
    const int clientHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    MoveWindow(text, textLeft, kMargin, kTextWidth, textHeight, FALSE);
    MoveWindow(GetDlgItem(hwnd, kAcceptId), clientWidth - kMargin - kButtonWidth, clientHeight - kMargin - kButtonHeight,
               kButtonWidth, kButtonHeight, FALSE);
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    const SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    const POINT at = PlaceBeside(window, size);
    SetWindowPos(hwnd, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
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
    SetMessage(box, window, title, message);
    // The window keeps the keyboard: Space or Enter pressed for a console button must reach it.
    ShowWindow(box, SW_SHOWNOACTIVATE);
}

void ShowLast(HWND window, const std::wstring& title, const std::wstring& message)
{
    CloseOpen();
    box = CreateBox(window);
    boxWindow = window;
    if (!box)
        return;
    HWND waiting = box;
    SetMessage(box, window, title, message);
    const bool windowUp = window && IsWindowVisible(window);
    if (windowUp) {
        ShowWindow(box, SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(box, SW_SHOW);
        SetForegroundWindow(box);
        SetFocus(GetDlgItem(box, kAcceptId));
    }
    MSG msg;
    while (IsWindow(waiting)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A request to end: the loop that waits for it outside sees it too.
            PostQuitMessage(int(msg.wParam));
            break;
        }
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

void Replace(const std::wstring& message)
{
    if (!box)
        return;
    wchar_t title[256] = L"";
    GetWindowTextW(box, title, 256);
    SetMessage(box, boxWindow, title, message);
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
