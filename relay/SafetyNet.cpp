#include "relay/SafetyNet.h"
#include "relay/RelayUser.h"

#include "relay/SafetyNetState.h"
#include "toolkit/Exception.h"

#include <cstdio>

namespace safety_net {

namespace {

// Who writes: a write of the program under way, and whether the net has taken the port over.
constexpr unsigned kWriting = 1u << 0;
constexpr unsigned kTakenOver = 1u << 1;
std::atomic<unsigned> gate{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "read by signal handlers");
// Whether the calling thread is inside a write: a crash inside it must not wait for it.
thread_local bool writingHere = false;

} // namespace

namespace detail {
std::atomic<bool> mayBeOn{false};

void TakeOverFromWriters(int pauses)
{
    if (writingHere) {
        gate.fetch_or(kTakenOver);
        return;
    }
    for (int i = 0; i < pauses; ++i) {
        unsigned expected = gate.load();
        if (expected & kTakenOver)
            return;
        if (!(expected & kWriting) && gate.compare_exchange_strong(expected, kTakenOver))
            return;
        PauseBriefly();
    }
    gate.fetch_or(kTakenOver);
}

void SwitchOffAtExit(bool portReachable, bool (*writeZero)())
{
    if (!mayBeOn.load() || !portReachable)
        return;
    if (writeZero()) {
        mayBeOn.store(false);
        return;
    }
    std::fputs(TheRelayUser().name, stderr);
    std::fputs(": al terminar no se ha podido poner a 0 el puerto de relés; puede que la máquina "
               "siga en movimiento: corte su alimentación.\n",
               stderr);
}
} // namespace detail

WriteInProgress::WriteInProgress(std::uint8_t pattern) : pattern_(pattern)
{
    unsigned current = gate.load();
    do {
        if (current & kTakenOver)
            throw Exception("no se ha escrito en el puerto de relés, porque " + std::string(TheRelayUser().called) + " está terminando");
    } while (!gate.compare_exchange_weak(current, current | kWriting));
    writingHere = true;
    if (pattern != 0)
        detail::mayBeOn.store(true);
}

WriteInProgress::~WriteInProgress()
{
    writingHere = false;
    gate.fetch_and(~kWriting);
}

void WriteInProgress::Written()
{
    if (pattern_ == 0)
        detail::mayBeOn.store(false);
}

bool RelaysMayBeOn()
{
    return detail::mayBeOn.load();
}

} // namespace safety_net
