/*
 * Looks for the setting file beside the running executable and returns its path, raw contents and
 * error code together. A file that doesn't exist comes back without an error; one that can't be
 * opened or read carries the Windows code.
 */
#include "relay/PortSetting.h"

#include <windows.h>

namespace {

constexpr const wchar_t* kSettingFile = L"control-grua.ini";

std::string Narrow(const std::wstring& wide)
{
    // A UTF-16 unit needs at most three UTF-8 bytes, so 16 characters get 49 bytes, later cut to
    // the count written.
    std::string narrow(wide.size() * 3 + 1, '\0');
    narrow.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), narrow.data(),
                                                  int(narrow.size()), nullptr, nullptr)));
    return narrow;
}

// control-grua.ini in the folder of the running program.
std::wstring SettingPath()
{
    wchar_t program[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program, length);
    const std::size_t slash = path.find_last_of(L"\\/");
    path.erase(slash == std::wstring::npos ? 0 : slash + 1);
    return path + kSettingFile;
}

} // namespace

std::string SettingFileInWords()
{
    return Narrow(kSettingFile) + " (en la carpeta de control-grua.exe)";
}

SettingFile ReadSettingFile()
{
    const std::wstring path = SettingPath();
    SettingFile file{Narrow(path)};
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // No file is the plant that never needed one: the default port.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            file.error = int(error);
        return file;
    }
    std::string contents;
    char buffer[512];
    DWORD count = 0;
    BOOL ok;
    // A successful read of 0 bytes is the end of the file; 128 full buffers (65536 bytes) also end
    // the loop.
    while ((ok = ReadFile(handle, buffer, sizeof buffer, &count, nullptr)) && count > 0 && contents.size() < 65536)
        contents.append(buffer, count);
    // Taken before CloseHandle, which may overwrite the last error.
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(handle);
    if (!ok)
        file.error = int(error);
    else
        file.contents = contents;
    return file;
}
