#include "toolkit/qt/WindowSystemQueue.h"

#include <dlfcn.h>

namespace {

using QueuedFunction = int (*)();

// QWindowSystemInterface::windowSystemEventsQueued(), looked up once.
QueuedFunction Queued()
{
    static const auto function = [] {
        static constexpr char symbol[] = "_ZN22QWindowSystemInterface24windowSystemEventsQueuedEv";
        void* found = dlvsym(RTLD_DEFAULT, symbol, "Qt_6_PRIVATE_API");
        if (!found)
            found = dlsym(RTLD_DEFAULT, symbol);
        return reinterpret_cast<QueuedFunction>(found);
    }();
    return function;
}

} // namespace

bool WindowSystemEventsWaiting()
{
    const QueuedFunction queued = Queued();
    return !queued || queued() != 0;
}
