/*
 * Stands in for the operating system in tests of the Linux port code. A test fills the public
 * fields first; the overridden calls then answer from them, and most add a line to a shared log
 * before they succeed or fail. Port writes, by ioctl or by direct output, end in one simulated
 * data register that both ways of reading return. Afterwards the test checks the log, the open
 * descriptors and the claiming thread.
 */
#pragma once

#include "relay/linux/SystemCalls.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A system whose calls the test scripts: files and folders under /proc, device nodes and an
// errno for any step. It records every call, which descriptors are open and on which thread the
// port was claimed, so a test sees what a failure left behind.
class FakeSystemCalls : public SystemCalls {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, std::vector<std::string>> folders;
    std::set<std::string> nodes;
    // In each of these error fields 0 lets the step succeed; another value becomes the errno of
    // its failure.
    int openError = 0;
    int exclusiveError = 0;
    int claimError = 0;
    int writeError = 0;
    int ioPermError = 0;
    int dropError = 0;
    std::string dropStep = "capset"; // the step a failed drop names
    int forbidError = 0;
    int readError = 0; // PPRDATA
    // Set on PPCLAIM even when claimError makes the claim fail.
    std::thread::id claimThread;
    // The port's data register, as the writes leave it. A deaf port takes every write and keeps
    // its byte, as one unbound from its driver; where nothing answers, it reads all ones.
    std::uint8_t dataRegister = 0;
    bool deaf = false;
    bool nothingAnswers = false;
    unsigned effectiveUid = 1000;
    std::map<std::string, std::string> environment;

    std::optional<std::string> ReadFile(const std::string& path) override
    {
        // Logged before the look-up, so a path that isn't there leaves its trace too.
        Log("read " + path);
        const auto found = files.find(path);
        if (found == files.end()) {
            errno = ENOENT;
            return std::nullopt;
        }
        return found->second;
    }

    std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override
    {
        Log("list " + path);
        const auto found = folders.find(path);
        if (found == folders.end()) {
            errno = ENOENT;
            return std::nullopt;
        }
        return found->second;
    }

    int Open(const std::string& path, int) override
    {
        Log("open " + path);
        // A scripted openError wins over a missing node: with EACCES set, an unknown path also
        // reports EACCES and not ENOENT.
        if (openError || !nodes.count(path)) {
            errno = openError ? openError : ENOENT;
            return -1;
        }
        std::lock_guard lock(mutex_);
        // Numbers start above the three standard streams and aren't reused, so a second open never
        // gets the first one's descriptor.
        const int fd = nextFd_++;
        openFds_.insert(fd);
        return fd;
    }

    int Ioctl(int fd, unsigned long request, void* argument) override
    {
        switch (request) {
        case PPEXCL:
            Log("PPEXCL");
            return Result(exclusiveError);
        case PPCLAIM:
            Log("PPCLAIM");
            claimThread = std::this_thread::get_id();
            return Result(claimError);
        case PPRELEASE:
            Log("PPRELEASE");
            return 0;
        case PPWDATA:
            Log("PPWDATA " + std::to_string(*static_cast<unsigned char*>(argument)));
            // A deaf port still returns success: after writing 4 over 0 the call gives 0 and the
            // register still reads 0, so only a read-back shows the loss. With writeError the byte
            // is also kept, but the call fails.
            if (!writeError && !deaf)
                dataRegister = *static_cast<unsigned char*>(argument);
            return Result(writeError);
        case PPRDATA: // not logged: a read changes nothing
            *static_cast<unsigned char*>(argument) = Register();
            return Result(readError);
        default:
            Log("ioctl " + std::to_string(request) + " on " + std::to_string(fd));
            // ENOTTY is the usual errno for a request the device doesn't know.
            errno = ENOTTY;
            return -1;
        }
    }

    int Close(int fd) override
    {
        Log("close");
        std::lock_guard lock(mutex_);
        openFds_.erase(fd);
        return 0;
    }

    int IoPerm(unsigned long from, unsigned long count, int turnOn) override
    {
        Log("ioperm " + std::to_string(from) + " " + std::to_string(count) + " " + std::to_string(turnOn));
        // Only turning access on can be made to fail; giving it back succeeds.
        return Result(turnOn ? ioPermError : 0);
    }

    std::optional<std::string> Environment(const std::string& name) override
    {
        const auto found = environment.find(name);
        if (found == environment.end())
            return std::nullopt;
        return found->second;
    }

    unsigned EffectiveUserId() override { return effectiveUid; }

    int DropCapabilities(const std::optional<UserIds>& user) override
    {
        Log(user ? "drop capabilities as " + std::to_string(user->uid) + ":" + std::to_string(user->gid)
                 : std::string("drop capabilities"));
        return Result(dropError);
    }

    std::string DropStepThatFailed() override { return dropStep; }

    int ForbidNewProcesses() override
    {
        Log("forbid new processes");
        return Result(forbidError);
    }

    void OutWord(std::uint16_t port, std::uint16_t value) override
    {
        Log("outw " + std::to_string(port) + " " + std::to_string(value));
        // Only the low byte reaches the data register: 0x0104 leaves 0x04. There is no result to
        // return, so writeError plays no part here.
        if (!deaf)
            dataRegister = static_cast<std::uint8_t>(value & 0xFF);
    }

    std::uint8_t InByte(std::uint16_t) override { return Register(); }

    std::uint8_t Register() const { return nothingAnswers ? 0xFF : dataRegister; }

    std::vector<std::string> Calls() const
    {
        // Returns a copy made under the lock, so a test can go through it while another thread
        // goes on logging.
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // The calls that touch the port, without the look-ups in /proc.
    std::vector<std::string> PortCalls() const
    {
        std::vector<std::string> result;
        for (const std::string& call : Calls())
            if (call.rfind("read ", 0) != 0 && call.rfind("list ", 0) != 0)
                result.push_back(call);
        return result;
    }

    std::size_t OpenDescriptors() const
    {
        std::lock_guard lock(mutex_);
        return openFds_.size();
    }

private:
    int Result(int error)
    {
        // errno is touched only on failure, as with real system calls; a success leaves the
        // earlier value.
        if (error) {
            errno = error;
            return -1;
        }
        return 0;
    }

    void Log(const std::string& call)
    {
        // The mutex isn't recursive, so callers such as Open and Close log first and lock
        // afterwards; calling Log with the lock held would deadlock.
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }

    // Guards the log, the open descriptors and the next number; mutable so that the const readers
    // can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::set<int> openFds_;
    int nextFd_ = 3;
};
