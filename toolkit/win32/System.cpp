// The system's answers on Windows: the shell's Documents folder, the computer's and the user's
// names, files written in the form Notepad reads, and the clipboard.

#include "toolkit/System.h"

#include "toolkit/win32/Text.h"

#include <windows.h>

#include <string>

namespace {

// The shell's and the security library's functions are looked up when asked for, not imported:
// every Windows from XP on has them, but the headers for XP hide them behind other versions.
template <class Function>
Function SystemFunction(const wchar_t* library, const char* name)
{
    HMODULE module = GetModuleHandleW(library);
    if (!module)
        module = LoadLibraryW(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

using GetFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, wchar_t*);
using GetUserNameExFunction = BOOLEAN(WINAPI*)(int, wchar_t*, ULONG*);
constexpr int kPersonalFolder = 0x0005; // CSIDL_PERSONAL: the user's Documents
constexpr DWORD kFolderAsItIsNow = 0;   // SHGFP_TYPE_CURRENT
constexpr int kDisplayName = 3;         // NameDisplay: the user's full name

std::string ErrorText(const char* what, const std::string& path, DWORD error)
{
    return std::string(what) + " " + path + " (error de Windows " + std::to_string(error) + ")";
}

std::wstring WithCrLf(const std::string& text)
{
    std::wstring wide = Widen(text);
    std::wstring out;
    out.reserve(wide.size() + wide.size() / 16);
    for (wchar_t c : wide) {
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}

} // namespace

std::string DocumentsFolder()
{
    wchar_t path[MAX_PATH] = {};
    const auto getFolderPath = SystemFunction<GetFolderPathFunction>(L"shell32.dll", "SHGetFolderPathW");
    if (!getFolderPath || getFolderPath(nullptr, kPersonalFolder, nullptr, kFolderAsItIsNow, path) != S_OK)
        return {};
    return Narrow(path);
}

std::string PathIn(const std::string& folder, const std::string& file)
{
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + file;
    return folder + "\\" + file;
}

std::string HostName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size))
        return {};
    return Narrow(name);
}

std::string UserRealName()
{
    wchar_t name[256] = {};
    ULONG size = 256;
    const auto getUserNameEx = SystemFunction<GetUserNameExFunction>(L"secur32.dll", "GetUserNameExW");
    if (getUserNameEx && getUserNameEx(kDisplayName, name, &size) && name[0])
        return Narrow(name);
    DWORD login = 256;
    if (GetUserNameW(name, &login) && name[0])
        return Narrow(name);
    return {};
}

std::string WriteTextFile(const std::string& path, const std::string& text)
{
    // UTF-8 with its mark and CRLF line ends: what Notepad reads back as written, from XP on.
    const std::string content = "\xEF\xBB\xBF" + Narrow(WithCrLf(text));
    const std::wstring target = Widen(path);
    const std::wstring partial = target + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ErrorText("no se puede crear", path + ".part", GetLastError());
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
    const DWORD writeError = wrote && written == content.size() ? 0 : (wrote ? ERROR_WRITE_FAULT : GetLastError());
    const DWORD flushError = writeError || FlushFileBuffers(file) ? 0 : GetLastError();
    CloseHandle(file);
    if (writeError || flushError) {
        DeleteFileW(partial.c_str());
        return ErrorText("no se puede escribir", path + ".part", writeError ? writeError : flushError);
    }
    if (!MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(partial.c_str());
        return ErrorText("no se puede poner en su sitio", path, error);
    }
    return {};
}

bool CopyToClipboard(const std::string& text)
{
    const std::wstring wide = WithCrLf(text);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return false;
    if (void* data = GlobalLock(memory)) {
        CopyMemory(data, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once set, the clipboard owns the memory.
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set)
        GlobalFree(memory);
    return set;
}
