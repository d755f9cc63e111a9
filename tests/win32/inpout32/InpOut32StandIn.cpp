// A stand-in of the port driver library for the tests under Wine. It touches no port: each
// write is appended as a line to the file named by INPOUT_STANDIN_LOG, in the simulated board's
// format, "write N 0xBB SECONDS.MICROSECONDS FUNCTION PORT WORD". With INPOUT_STANDIN_DRIVER=closed
// it reports its driver as not open, as the real library does before it was once run as
// administrator. With INPOUT_STANDIN_CRASH_AT=N the Nth write, once logged, crashes the process
// with an access violation inside the library, as a faulty driver library could. With
// INPOUT_STANDIN_LOCKED=1 each write holds a lock of the library's own (not re-entrant) while it
// runs, as a library that serialises its callers may, so a write after such a crash waits for
// ever. While the file named by INPOUT_STANDIN_HANG_FILE exists, each write of a non-zero byte
// hangs the calling thread for INPOUT_STANDIN_HANG_MS (4000 unless given) before it lands, as a
// driver that does not answer, while writes of 0 from other threads go through. It keeps the data
// register as a real port does, and reads it back through Inp32 (and DlPortReadPortUchar): with
// INPOUT_STANDIN_EMPTY=1 nothing answers at the address (it reads 0xFF, as where the card sits
// elsewhere), with INPOUT_STANDIN_DEAF=1 the writes leave the register as it was, and with
// INPOUT_STANDIN_DEAF_AT=N[,M...] the writes of those numbers (counted from 1) do. Built with
// STANDIN_ORIGINAL_INTERFACE it exports only Inp32 and Out32, as the first versions of the
// library do, which many PCs with a parallel port still have.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int writes = 0;
unsigned char dataRegister = 0;

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether the write just counted leaves the register as it was.
bool Deaf()
{
    if (Set("INPOUT_STANDIN_DEAF"))
        return true;
    const char* at = std::getenv("INPOUT_STANDIN_DEAF_AT");
    while (at && *at) {
        char* end = nullptr;
        const long number = std::strtol(at, &end, 10);
        if (end == at)
            return false;
        if (number == writes)
            return true;
        at = *end ? end + 1 : end;
    }
    return false;
}

void Latch(unsigned word)
{
    if (!Deaf())
        dataRegister = static_cast<unsigned char>(word & 0xFF);
}

unsigned char Register()
{
    return Set("INPOUT_STANDIN_EMPTY") ? 0xFF : dataRegister;
}
// A semaphore of one: unlike a critical section, the thread that holds it cannot take it again.
HANDLE Writing()
{
    static HANDLE writing = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    return writing;
}

// Holds the library's lock for one write, when asked to.
struct WriteLock {
    const bool held = std::getenv("INPOUT_STANDIN_LOCKED") && *std::getenv("INPOUT_STANDIN_LOCKED");
    WriteLock()
    {
        if (held)
            WaitForSingleObject(Writing(), INFINITE);
    }
    ~WriteLock()
    {
        if (held)
            ReleaseSemaphore(Writing(), 1, nullptr);
    }
};

void Log(const char* line)
{
    const char* path = std::getenv("INPOUT_STANDIN_LOG");
    if (!path)
        return;
    // Under Wine a Unix path names the Unix file.
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, MAX_PATH);
    HANDLE file = CreateFileW(wide, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line, DWORD(std::strlen(line)), &written, nullptr);
    CloseHandle(file);
}

// Hangs a write of a non-zero byte while the hang file exists.
void HangIfAsked(unsigned word)
{
    const char* file = std::getenv("INPOUT_STANDIN_HANG_FILE");
    if ((word & 0xFF) == 0 || !file || !*file)
        return;
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, file, -1, wide, MAX_PATH);
    if (GetFileAttributesW(wide) == INVALID_FILE_ATTRIBUTES)
        return;
    const char* ms = std::getenv("INPOUT_STANDIN_HANG_MS");
    Sleep(ms && *ms ? DWORD(std::atoi(ms)) : 4000);
}

void LogWrite(const char* function, unsigned port, unsigned word)
{
    HangIfAsked(word);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // 100-ns ticks since 1601 to microseconds since 1970.
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const unsigned long long micros = ticks / 10 - 11644473600000000ULL;
    char line[160];
    std::snprintf(line, sizeof line, "write %d 0x%02X %llu.%06llu %s 0x%X 0x%04X\n", ++writes, word & 0xFF,
                  micros / 1000000, micros % 1000000, function, port, word);
    Log(line);
    const char* crashAt = std::getenv("INPOUT_STANDIN_CRASH_AT");
    if (crashAt && std::atoi(crashAt) == writes)
        *static_cast<volatile int*>(nullptr) = 0;
}

} // namespace

extern "C" {

__declspec(dllexport) void __stdcall Out32(short port, short data)
{
    const WriteLock lock;
    LogWrite("Out32", static_cast<unsigned short>(port), static_cast<unsigned short>(data));
    Latch(static_cast<unsigned short>(data));
}

__declspec(dllexport) short __stdcall Inp32(short)
{
    return Register();
}

#ifndef STANDIN_ORIGINAL_INTERFACE
__declspec(dllexport) BOOL __stdcall IsInpOutDriverOpen()
{
    const char* driver = std::getenv("INPOUT_STANDIN_DRIVER");
    const bool open = !driver || std::strcmp(driver, "closed") != 0;
    Log(open ? "driver open\n" : "driver closed\n");
    return open;
}

__declspec(dllexport) void __stdcall DlPortWritePortUshort(unsigned short port, unsigned short data)
{
    const WriteLock lock;
    LogWrite("DlPortWritePortUshort", port, data);
    Latch(data);
}

__declspec(dllexport) unsigned char __stdcall DlPortReadPortUchar(unsigned short)
{
    return Register();
}
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH)
        Log("release\n");
    return TRUE;
}

} // extern "C"
