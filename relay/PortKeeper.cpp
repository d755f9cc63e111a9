#include "relay/PortKeeper.h"

#include "relay/PortErrors.h"

PortKeeper::PortKeeper(Opener open, Watcher watch) : open_(std::move(open)), watch_(std::move(watch)) {}

PortKeeper::~PortKeeper()
{
    GiveUp();
}

PortOutput& PortKeeper::Port()
{
    // A failed opening leaves nothing open, so the next write tries it afresh.
    if (!opened_) {
        opened_ = open_();
        if (watch_)
            watch_(opened_.get());
    }
    return *opened_;
}

void PortKeeper::Write(std::uint16_t port, std::uint16_t value)
{
    PortOutput& output = Port();
    try {
        output.Write(port, value);
    } catch (const PortGoneError&) {
        // The descriptor of a device that has gone would fail every write from now on.
        GiveUp();
        throw;
    }
}

void PortKeeper::GiveUp()
{
    if (!opened_)
        return;
    if (watch_)
        watch_(nullptr);
    opened_.reset();
}
