#include "relay/SafetyNet.h"

#include "relay/SafetyNetState.h"

#include <cstdio>

namespace safety_net {

namespace detail {
std::atomic<bool> mayBeOn{false};

void SwitchOffAtExit(bool portHeld, bool (*writeZero)())
{
    if (!mayBeOn.load() || !portHeld)
        return;
    if (writeZero()) {
        mayBeOn.store(false);
        return;
    }
    std::fputs("control-grua: al terminar no se ha podido poner a 0 el puerto de relés; puede que la máquina "
               "siga en movimiento: corte su alimentación.\n",
               stderr);
}
} // namespace detail

void BeforeWrite(std::uint8_t pattern)
{
    if (pattern != 0)
        detail::mayBeOn.store(true);
}

void AfterWrite(std::uint8_t pattern)
{
    if (pattern == 0)
        detail::mayBeOn.store(false);
}

bool RelaysMayBeOn()
{
    return detail::mayBeOn.load();
}

} // namespace safety_net
