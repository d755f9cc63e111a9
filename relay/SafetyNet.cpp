#include "relay/SafetyNet.h"

#include "relay/SafetyNetState.h"

namespace safety_net {

namespace detail {
std::atomic<bool> mayBeOn{false};
const char* const kNotOffAtExit =
    "control-grua: al terminar no se ha podido poner a 0 el puerto de relés; puede que la máquina "
    "siga en movimiento: corte su alimentación.\n";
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
