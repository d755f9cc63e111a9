#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The few system calls the port backends make. Each behaves as its libc namesake: -1 with
// errno set on failure. The backends take them as a parameter so that tests can make every
// call fail in turn; the program itself only ever uses LinuxSystemCalls().
// The ids a process that ran as root takes instead.
struct UserIds {
    unsigned uid = 0;
    unsigned gid = 0;
};

class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    // The contents of a small file, or nothing (errno set) when it cannot be read.
    virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
    // The names in a folder, without "." and "..", sorted; nothing (errno set) when it cannot be read.
    virtual std::optional<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
    virtual int Open(const std::string& path, int flags) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual int Close(int fd) = 0;
    virtual int IoPerm(unsigned long from, unsigned long count, int turnOn) = 0;
    // The value of an environment variable, if it is set.
    virtual std::optional<std::string> Environment(const std::string& name) = 0;
    virtual unsigned EffectiveUserId() = 0;
    // Gives up every capability in every thread of the process, for good: the effective,
    // permitted, inheritable and ambient sets are emptied, and so is the bounding set; the
    // securebits are set and locked so that root regains nothing through execve or a change of
    // user, and no-new-privileges is set. With `user`, every thread also takes its ids (real,
    // effective and saved, no supplementary groups) before the capabilities go, so that a
    // process that was root owns nothing of root's; otherwise the ids stay. Rights already
    // granted by IoPerm stay.
    virtual int DropCapabilities(const std::optional<UserIds>& user) = 0;
    // The step of the last DropCapabilities that failed, as the technical detail names it:
    // "prctl PR_CAPBSET_DROP", "capset", "capset en otro hilo".
    virtual std::string DropStepThatFailed() = 0;
    // From now on this process and every thread of it can start no other process and run no
    // other program: the right granted by IoPerm would pass to them through fork and execve.
    // Threads can still be created.
    virtual int ForbidNewProcesses() = 0;
    // The 16-bit output instruction. Only ever called after IoPerm succeeded for the port.
    virtual void OutWord(std::uint16_t port, std::uint16_t value) = 0;
    // The 8-bit input instruction, to read the data register back. Only ever called after IoPerm
    // succeeded for the port.
    virtual std::uint8_t InByte(std::uint16_t port) = 0;
};

SystemCalls& LinuxSystemCalls();
