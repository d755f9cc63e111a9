#include "toolkit/win32/Announcement.h"

#include "toolkit/win32/Accessible.h"
#include "toolkit/Backend.h"

#include <deque>
#include <new>

namespace {

const wchar_t* const kAnnouncementClass = L"ControlGruaAnnouncement";
// Posted once for each message: the message is told when it comes.
constexpr UINT kTellNext = WM_APP + 1;

struct Messages {
    std::deque<std::wstring> waiting; // posted, not yet told
    std::wstring told;                // the object's name: the message told last
};

Messages* MessagesOf(HWND hwnd)
{
    return reinterpret_cast<Messages*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// To a screen reader the window is an alert named by its message.
AccessibleFacts AnnouncementFacts(HWND hwnd)
{
    AccessibleFacts facts;
    facts.role = ROLE_SYSTEM_ALERT;
    if (const Messages* messages = MessagesOf(hwnd))
        facts.name = messages->told;
    return facts;
}

LRESULT CALLBACK AnnouncementProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case kTellNext:
            if (Messages* messages = MessagesOf(hwnd); messages && !messages->waiting.empty()) {
                std::wstring next = std::move(messages->waiting.front());
                messages->waiting.pop_front();
                if (!backend::AnnouncementStillToTell())
                    return 0;
                messages->told = std::move(next);
                // The reader asks for the object as the event reaches it, and reads its name.
                NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, CHILDID_SELF);
            }
            return 0;
        case WM_GETOBJECT: {
            LRESULT answer = 0;
            if (AnswerGetObject(hwnd, wParam, lParam, AnnouncementFacts, answer))
                return answer;
            break;
        }
        case WM_NCDESTROY:
            delete MessagesOf(hwnd);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        default:
            break;
        }
    } catch (...) {
        // Nothing may unwind into the system's window code; a message not told is no danger.
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* AnnouncementClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = AnnouncementProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kAnnouncementClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
    return kAnnouncementClass;
}

// The form's announcement window, made the first time. Never shown: the dialog keys pass over a
// hidden window, the mouse never finds it, and it has nothing to draw.
HWND AnnouncementWindow(HWND form)
{
    if (HWND found = FindWindowExW(form, nullptr, kAnnouncementClass, nullptr))
        return found;
    HWND hwnd = CreateWindowExW(WS_EX_NOPARENTNOTIFY, AnnouncementClass(), L"", WS_CHILD, 0, 0, 0, 0, form, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return nullptr;
    auto* messages = new (std::nothrow) Messages;
    if (!messages) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(messages));
    return hwnd;
}

} // namespace

void TellScreenReaders(HWND form, const std::wstring& message)
{
    // A message that cannot be told (no memory, no window) is no reason to fail the command
    // that has been done.
    try {
        HWND hwnd = AnnouncementWindow(form);
        Messages* messages = hwnd ? MessagesOf(hwnd) : nullptr;
        if (!messages)
            return;
        // Told after the event at hand: a stop acts on its press, before the button takes the
        // focus, and a reader cuts what it says short for the focused button's name that comes
        // next.
        messages->waiting.push_back(message);
        if (!PostMessageW(hwnd, kTellNext, 0, 0))
            messages->waiting.pop_back();
    } catch (...) {
    }
}
