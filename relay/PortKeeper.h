#pragma once

#include "relay/PortOutput.h"

#include <cstdint>
#include <functional>
#include <memory>

// Keeps the relay port between writes: the first write opens it, and it stays open until the
// device goes away. Then it is given up, and the next write opens it afresh, so a port that has
// come back works on without a restart. Nothing is retried within one write: only the next call
// tries again.
class PortKeeper {
public:
    using Opener = std::function<std::unique_ptr<PortOutput>()>;
    // Told of the port each time one has been opened, and of none just before it is given back.
    using Watcher = std::function<void(const PortOutput* held)>;

    explicit PortKeeper(Opener open, Watcher watch = {});
    ~PortKeeper();
    PortKeeper(const PortKeeper&) = delete;
    PortKeeper& operator=(const PortKeeper&) = delete;

    // The open port, opened now if it is not; raises the backend's Exception.
    PortOutput& Port();

    // Writes to the port, opening it first if need be; raises the backend's Exception, and
    // gives the port up when the backend says the device has gone.
    void Write(std::uint16_t port, std::uint16_t value);

    bool IsOpen() const { return opened_ != nullptr; }

private:
    void GiveUp();

    Opener open_;
    Watcher watch_;
    std::unique_ptr<PortOutput> opened_;
};
