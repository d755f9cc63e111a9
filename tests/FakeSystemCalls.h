#pragma once

#include "relay/linux/SystemCalls.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A system whose calls the test scripts: files under /proc, device nodes, an errno for any
// step, and a claim that waits until the test lets it go. It records every call, and which
// descriptors are open, so a test sees what a failure left behind.
class FakeSystemCalls : public SystemCalls {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> nodes;
    int openError = 0;
    int exclusiveError = 0;
    int claimError = 0;
    int writeError = 0;
    int ioPermError = 0;
    int dropError = 0;
    bool claimWaits = false;

    std::optional<std::string> ReadFile(const std::string& path) override
    {
        Log("read " + path);
        const auto found = files.find(path);
        if (found == files.end()) {
            errno = ENOENT;
            return std::nullopt;
        }
        return found->second;
    }

    int Open(const std::string& path, int) override
    {
        Log("open " + path);
        if (openError || !nodes.count(path)) {
            errno = openError ? openError : ENOENT;
            return -1;
        }
        std::lock_guard lock(mutex_);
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
        case PPCLAIM: {
            Log("PPCLAIM");
            std::unique_lock lock(mutex_);
            released_.wait(lock, [&] { return !claimWaits; });
            lock.unlock();
            return Result(claimError);
        }
        case PPRELEASE:
            Log("PPRELEASE");
            return 0;
        case PPWDATA:
            Log("PPWDATA " + std::to_string(*static_cast<unsigned char*>(argument)));
            return Result(writeError);
        default:
            Log("ioctl " + std::to_string(request) + " on " + std::to_string(fd));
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
        return Result(turnOn ? ioPermError : 0);
    }

    int DropCapabilities() override
    {
        Log("drop capabilities");
        return Result(dropError);
    }

    void OutWord(std::uint16_t port, std::uint16_t value) override
    {
        Log("outw " + std::to_string(port) + " " + std::to_string(value));
    }

    void LetClaimGo()
    {
        std::lock_guard lock(mutex_);
        claimWaits = false;
        released_.notify_all();
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // The calls that touch the port, without the look-ups in /proc.
    std::vector<std::string> PortCalls() const
    {
        std::vector<std::string> result;
        for (const std::string& call : Calls())
            if (call.rfind("read ", 0) != 0)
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
        if (error) {
            errno = error;
            return -1;
        }
        return 0;
    }

    void Log(const std::string& call)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::string> calls_;
    std::set<int> openFds_;
    int nextFd_ = 3;
};
