// Lists a top-level window of the program under test and every window inside it, as a screen
// reader's proxy and a layout check see them: one line per window, tab-separated, with its class,
// its rectangle in the top-level window's client area (left, top, width, height) and its window
// text in UTF-8. The first line is the top-level window itself, its outer rectangle on the screen.
// Usage: list-windows.exe TITLE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring TextOf(HWND hwnd)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

void Print(HWND hwnd, const RECT& rect)
{
    wchar_t className[128] = L"";
    GetClassNameW(hwnd, className, 128);
    std::printf("%s\t%ld\t%ld\t%ld\t%ld\t%s\n", Utf8(className).c_str(), rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, Utf8(TextOf(hwnd)).c_str());
}

HWND top = nullptr;

BOOL CALLBACK EachChild(HWND hwnd, LPARAM)
{
    RECT rect;
    GetWindowRect(hwnd, &rect);
    MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&rect), 2);
    Print(hwnd, rect);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    top = FindWindowW(nullptr, argv[1]);
    if (!top)
        return 1;
    RECT outer;
    GetWindowRect(top, &outer);
    Print(top, outer);
    EnumChildWindows(top, EachChild, 0);
    return 0;
}
