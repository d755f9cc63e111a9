// The floor for the Windows console: one plain Win32 window with one button whose click writes
// the relay port through the port driver library, loaded as the console loads it (at the first
// write, from beside the program). Like the console it switches the relays off before its window
// shows, and again when it closes. Plain Win32 only, no threads: it builds with either MinGW-w64
// thread model and runs on every Windows the console runs on.

#include <windows.h>

namespace {

constexpr unsigned short kPort = 0x378;
constexpr int kButtonId = 100;

using Out32Function = void(__stdcall*)(short, short);
Out32Function out32 = nullptr;

void Write(unsigned char byte)
{
    if (!out32) {
        const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        HMODULE library = LoadLibraryW(L"inpout32.dll");
        SetErrorMode(previous);
        if (library)
            out32 = reinterpret_cast<Out32Function>(reinterpret_cast<void*>(GetProcAddress(library, "Out32")));
        if (!out32)
            ExitProcess(1);
    }
    out32(short(kPort), short(byte));
}

unsigned char pattern = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED)
            Write(pattern ^= 0x23);
        return 0;
    case WM_CLOSE:
        Write(0);
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWin32";
    if (!RegisterClassW(&windowClass))
        return 1;
    // A client area of 400 x 200, as the bare Qt and Xlib windows have.
    RECT outer{0, 0, 400, 200};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, L"BareWin32", L"bare-win32", WS_OVERLAPPEDWINDOW, 0, 0,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                                  nullptr);
    if (!window)
        return 1;
    CreateWindowExW(0, L"BUTTON", L"Pulsar", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 150, 80, 100, 40,
                    window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
    Write(0);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}
