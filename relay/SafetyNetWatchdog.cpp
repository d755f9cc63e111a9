// The watchdog's rules, the same on every platform: what it watches, how long it waits, and what
// it tells the event loop afterwards. Each platform's net runs WatchOnce on a thread of its own
// and makes the writes.

#include "relay/SafetyNet.h"

#include "relay/SafetyNetState.h"
#include "toolkit/Exception.h"

#include <atomic>

namespace safety_net {

namespace {

constexpr std::uint32_t kLoopBoundMs = 2000;
constexpr std::uint32_t kDisplayBoundMs = 2000;
// From a request to end: to its close handling while the relays may be on, and to the process's
// end whatever still runs.
constexpr std::uint32_t kRequestBoundMs = 1000;
constexpr std::uint32_t kEndBoundMs = 3000;

// How long the watchdog waits for a write under way before its own 0: 200 ms in pauses of 5 ms.
constexpr int kPausesForWriter = 40;

using detail::mayBeOn;
using detail::NowMs;

std::atomic<bool> loopWatched{false};
std::atomic<std::uint32_t> loopAt{0};
std::atomic<bool> displayWatched{false};
std::atomic<std::uint32_t> displayAt{0};

std::atomic<int> requestSignal{0};
std::atomic<std::uint32_t> requestAt{0};
std::atomic<bool> requestHandled{false};

// The stall the loop has not been told of yet.
std::atomic<bool> stallPending{false};
std::atomic<std::uint32_t> stallFrom{0};
std::atomic<bool> stallZero{false};
std::atomic<bool> stallDisplay{false};

// Set when the whole process has been continued after a stop (Ctrl+Z, a debugger): the time it
// stood still was no hang of the loop.
std::atomic<bool> continued{false};

bool Late(const std::atomic<bool>& watched, const std::atomic<std::uint32_t>& at, std::uint32_t bound,
          std::uint32_t now)
{
    return watched.load() && now - at.load() >= bound;
}

} // namespace

void LoopAlive()
{
    loopAt.store(NowMs());
    loopWatched.store(true);
}

void DisplayAnswered()
{
    displayAt.store(NowMs());
    displayWatched.store(true);
}

void EndRequested(int signal)
{
    int none = 0;
    if (requestSignal.load() == 0) {
        requestAt.store(NowMs());
        requestSignal.compare_exchange_strong(none, signal);
    }
}

void EndHandled()
{
    requestHandled.store(true);
}

std::optional<Stall> LoopCameRound()
{
    LoopAlive();
    if (!stallPending.load())
        return std::nullopt;
    const std::uint32_t now = NowMs();
    // A display that has not answered again is not over yet: the box would stand on a screen that
    // shows nothing new.
    if (stallDisplay.load() && Late(displayWatched, displayAt, kDisplayBoundMs, now))
        return std::nullopt;
    Stall stall;
    stall.display = stallDisplay.load();
    stall.zeroWritten = stallZero.load();
    const std::uint32_t end = stall.display ? displayAt.load() : now;
    stall.seconds = (end - stallFrom.load() + 500) / 1000;
    stallPending.store(false);
    detail::ResumeAfterStall();
    return stall;
}

void RaiseStall(const Stall& stall, const std::string& called)
{
    const std::string seconds = std::to_string(stall.seconds) + " s";
    ErrorParts parts;
    if (stall.display)
        parts.outcome = "La pantalla no ha respondido durante " + seconds + ": " + called +
                        " no ha podido mostrar nada ni atender los botones en ese tiempo";
    else
        parts.outcome = called + " ha estado bloqueada durante " + seconds + ": no ha atendido los botones en ese tiempo";
    if (stall.zeroWritten) {
        parts.outcome += ", y ha puesto a 0 el puerto de relés.";
        parts.safety = "Compruebe que la máquina está parada; si sigue moviéndose, pulse la parada de emergencia de "
                       "la máquina.";
        parts.remedy = "Vuelva a pulsar el botón del movimiento que quiera. Si vuelve a ocurrir, pida al técnico que "
                       "revise el equipo (su carga, su memoria y la pantalla).";
    } else {
        parts.outcome += ", y no ha podido poner a 0 el puerto de relés: el puerto paralelo no responde.";
        parts.safety = "No se sabe qué relés están activados: si la máquina sigue moviéndose, pulse la parada de "
                       "emergencia de la máquina.";
        parts.remedy = "Pulse PARO. Pida al técnico que compruebe el puerto paralelo y el equipo.";
    }
    parts.detail = std::string(stall.display ? "el servidor gráfico no ha contestado" : "el bucle de eventos no ha vuelto") +
                   " durante " + seconds + "; vigilante: 0x00 " + (stall.zeroWritten ? "escrito" : "no escrito") +
                   " en el puerto";
    throw Exception(parts);
}

namespace detail {

void Continued()
{
    continued.store(true);
}

int WatchOnce(bool (*writeZero)())
{
    const std::uint32_t now = NowMs();
    if (continued.exchange(false))
        for (std::atomic<std::uint32_t>* at : {&loopAt, &displayAt, &requestAt})
            at->store(now);
    if (const int signal = requestSignal.load()) {
        const std::uint32_t since = now - requestAt.load();
        // With the relays off nothing is urgent but the ending itself.
        const bool late = mayBeOn.load() && !requestHandled.load() ? since >= kRequestBoundMs : since >= kEndBoundMs;
        if (late) {
            TakeOverFromWriters(kPausesForWriter);
            if (mayBeOn.load() && writeZero())
                mayBeOn.store(false);
            return signal;
        }
    }
    if (!mayBeOn.load())
        return 0;
    const bool loopLate = Late(loopWatched, loopAt, kLoopBoundMs, now);
    const bool displayLate = Late(displayWatched, displayAt, kDisplayBoundMs, now);
    if (!loopLate && !displayLate)
        return 0;
    StopForStall(kPausesForWriter);
    const bool written = writeZero();
    if (written)
        mayBeOn.store(false);
    if (!stallPending.load()) {
        stallDisplay.store(!loopLate);
        stallFrom.store(loopLate ? loopAt.load() : displayAt.load());
    }
    stallZero.store(written);
    stallPending.store(true);
    return 0;
}

} // namespace detail

} // namespace safety_net
