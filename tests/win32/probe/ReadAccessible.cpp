// Reads a window of the program under test as a Windows screen reader does, from another
// process through Active Accessibility: what the program answers for its windows' client areas,
// carried across by COM, or the system's own objects where it answers nothing.
// Usage:
//   read-accessible.exe tree CLASS
//       The object of the client area of the top-level window of class CLASS and everything below
//       it (AccessibleChildren), one line each, tab-separated: depth, role (its number), state
//       (hexadecimal), name, description, in UTF-8.
//   read-accessible.exe windows CLASS
//       The object of the client area of each window inside that window (EnumChildWindows), one
//       line each: its class, role, state, name, description.
//   read-accessible.exe events CLASS
//       Prints "listening" once it hears the process of that window, then one line for each alert
//       and each name change the process tells: "alert" or "name", role, name. Ends when the window
//       has gone.
#include <windows.h>

#include <oleacc.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, int length)
{
    if (!text || length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    // One line per object: a line break inside a text is shown as a space.
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return out;
}

std::string Take(BSTR text)
{
    std::string out = Utf8(text, text ? int(SysStringLen(text)) : 0);
    SysFreeString(text);
    return out;
}

VARIANT Child(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

struct Facts {
    long role = 0;
    long state = 0;
    std::string name;
    std::string description;
};

Facts Read(IAccessible* object, long id)
{
    Facts facts;
    const VARIANT child = Child(id);
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(object->get_accRole(child, &value)) && value.vt == VT_I4)
        facts.role = value.lVal;
    VariantClear(&value);
    if (SUCCEEDED(object->get_accState(child, &value)) && value.vt == VT_I4)
        facts.state = value.lVal;
    VariantClear(&value);
    BSTR text = nullptr;
    if (object->get_accName(child, &text) == S_OK)
        facts.name = Take(text);
    text = nullptr;
    if (object->get_accDescription(child, &text) == S_OK)
        facts.description = Take(text);
    return facts;
}

void Print(int depth, const Facts& facts)
{
    std::printf("%d\t%ld\t%lx\t%s\t%s\n", depth, facts.role, facts.state, facts.name.c_str(),
                facts.description.c_str());
}

void Walk(IAccessible* object, int depth)
{
    Print(depth, Read(object, CHILDID_SELF));
    if (depth > 12)
        return;
    long count = 0;
    if (FAILED(object->get_accChildCount(&count)) || count <= 0)
        return;
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(object, 0, count, children.data(), &got)))
        return;
    for (long i = 0; i < got; ++i) {
        VARIANT& child = children[std::size_t(i)];
        if (child.vt == VT_DISPATCH && child.pdispVal) {
            IAccessible* inner = nullptr;
            if (SUCCEEDED(child.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&inner)))) {
                Walk(inner, depth + 1);
                inner->Release();
            }
        } else if (child.vt == VT_I4) {
            Print(depth + 1, Read(object, child.lVal));
        }
        VariantClear(&child);
    }
}

int Tree(HWND window)
{
    IAccessible* client = nullptr;
    const HRESULT got =
        AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&client));
    if (FAILED(got) || !client) {
        std::fprintf(stderr, "no object for the client area: 0x%08lx\n", got);
        return 1;
    }
    Walk(client, 0);
    client->Release();
    return 0;
}

BOOL CALLBACK EachWindow(HWND hwnd, LPARAM)
{
    wchar_t className[128] = L"";
    GetClassNameW(hwnd, className, 128);
    IAccessible* client = nullptr;
    Facts facts;
    if (SUCCEEDED(AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(&client))) &&
        client) {
        facts = Read(client, CHILDID_SELF);
        client->Release();
    }
    std::printf("%s\t%ld\t%lx\t%s\t%s\n", Utf8(className, int(wcslen(className))).c_str(), facts.role, facts.state,
                facts.name.c_str(), facts.description.c_str());
    return TRUE;
}

// Each window inside, as a reader meets it from an event of that window: its client area.
int Windows(HWND window)
{
    EnumChildWindows(window, EachWindow, 0);
    return 0;
}

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG objectId, LONG childId, DWORD, DWORD)
{
    IAccessible* object = nullptr;
    VARIANT child;
    VariantInit(&child);
    if (FAILED(AccessibleObjectFromEvent(hwnd, DWORD(objectId), DWORD(childId), &object, &child)) || !object)
        return;
    const Facts facts = Read(object, child.vt == VT_I4 ? child.lVal : CHILDID_SELF);
    object->Release();
    VariantClear(&child);
    std::printf("%s\t%ld\t%s\n", event == EVENT_SYSTEM_ALERT ? "alert" : "name", facts.role, facts.name.c_str());
    std::fflush(stdout);
}

int Events(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HWINEVENTHOOK alerts =
        SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, Heard, process, 0, WINEVENT_OUTOFCONTEXT);
    HWINEVENTHOOK names = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, Heard, process, 0,
                                          WINEVENT_OUTOFCONTEXT);
    if (!alerts || !names) {
        std::fprintf(stderr, "no event hook: %lu\n", GetLastError());
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    // The events come as messages to this thread; the window's end is looked for between them.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    MSG message;
    while (IsWindow(window) && GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    KillTimer(nullptr, timer);
    UnhookWinEvent(alerts);
    UnhookWinEvent(names);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    const std::wstring mode = argv[1];
    HWND window = FindWindowW(argv[2], nullptr);
    if (!window) {
        std::fprintf(stderr, "no window of that class\n");
        return 1;
    }
    // Lines end in "\n" alone, as the tests on Linux read them.
    _setmode(_fileno(stdout), _O_BINARY);
    CoInitialize(nullptr);
    const int status = mode == L"tree"      ? Tree(window)
                       : mode == L"windows" ? Windows(window)
                       : mode == L"events"  ? Events(window)
                                            : 2;
    CoUninitialize();
    return status;
}
