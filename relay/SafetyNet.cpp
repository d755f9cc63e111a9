#include "relay/SafetyNet.h"
#include "relay/RelayUser.h"

#include "relay/PortErrors.h"
#include "relay/SafetyNetState.h"
#include "toolkit/Exception.h"

#include <cstdio>

namespace safety_net {

namespace {

// Who writes: a write of the program under way, and whether the net has taken the port over.
constexpr unsigned kWriting = 1u << 0;
constexpr unsigned kTakenOver = 1u << 1;
// The watchdog has put its 0 on the port for a stalled loop, which has not come back yet.
constexpr unsigned kStalled = 1u << 2;
std::atomic<unsigned> gate{0};
std::atomic<unsigned> stalls{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "read by signal handlers");
// Whether the calling thread is inside a write: a crash inside it must not wait for it.
thread_local bool writingHere = false;

} // namespace

namespace detail {
std::atomic<bool> mayBeOn{false};

const char* const kNotSwitchedOffAtExit = "No se han podido apagar los relés al terminar: el 0 no ha llegado al puerto.";
const char* const kNotSwitchedOffInCrash =
    "El programa ha fallado y no ha podido apagar los relés: el 0 no ha llegado al puerto.";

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

void StopForStall(int pauses)
{
    gate.fetch_or(kStalled);
    stalls.fetch_add(1);
    // The write under way may be what hangs: it is waited for only briefly.
    for (int i = 0; i < pauses && (gate.load() & kWriting); ++i)
        PauseBriefly();
}

void ResumeAfterStall()
{
    gate.fetch_and(~kStalled);
}

unsigned StallCount()
{
    return stalls.load();
}

void SwitchOffAtExit(bool portReachable, bool (*writeZero)())
{
    if (!mayBeOn.load() || !portReachable)
        return;
    if (writeZero()) {
        mayBeOn.store(false);
        return;
    }
    std::fflush(stderr);
    TellRelaysMayBeOn(kNotSwitchedOffAtExit);
}
} // namespace detail

WriteInProgress::WriteInProgress(std::uint8_t pattern) : pattern_(pattern), stallsBefore_(stalls.load())
{
    unsigned current = gate.load();
    do {
        if (current & kTakenOver)
            throw Exception("no se ha escrito en el puerto de relés, porque " + std::string(TheRelayUser().called) + " está terminando");
        // Set and tested in one word with the watchdog's stop: either the watchdog waits for this
        // write, or the write sees the stop. A stop (a 0) always goes through.
        if ((current & kStalled) && pattern != 0)
            throw Exception(ErrorParts{
                "No se ha puesto en marcha el movimiento: " + std::string(TheRelayUser().called) +
                    " ha estado bloqueada y ha apagado los relés.",
                "", "Vuelva a pulsar el botón del movimiento que quiera."});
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

void WriteInProgress::Undone()
{
    detail::mayBeOn.store(false);
}

bool WriteInProgress::Overtaken() const
{
    return pattern_ != 0 && stalls.load() != stallsBefore_;
}

bool RelaysMayBeOn()
{
    return detail::mayBeOn.load();
}

} // namespace safety_net
