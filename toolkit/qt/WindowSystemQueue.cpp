/*
 * Resolves Qt's event counter by its mangled name at run time, and reduces its count to a yes or
 * no.
 */
#include "toolkit/qt/WindowSystemQueue.h"

#include "toolkit/qt/QtSymbol.h"

#include <dlfcn.h>

namespace {

using QueuedFunction = int (*)();

// QWindowSystemInterface::windowSystemEventsQueued(), looked up once.
QueuedFunction Queued()
{
    static const auto function = reinterpret_cast<QueuedFunction>(
        QtSymbol(RTLD_DEFAULT, "_ZN22QWindowSystemInterface24windowSystemEventsQueuedEv", "Qt_6_PRIVATE_API"));
    return function;
}

} // namespace

bool WindowSystemEventsWaiting()
{
    const QueuedFunction queued = Queued();
    // The null test must come first, since a failed lookup leaves nothing to call.
    return !queued || queued() != 0;
}
