#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console: on the real parallel port where the
# kernel lists one at 0x378, and otherwise on the simulated relay board, in a window of its own.
#   scripts/run.sh              choose by what the kernel lists
#   scripts/run.sh --real       the real port, or nothing
#   scripts/run.sh --simulated  the simulated board, even where a real port exists
# BUILD_DIR names the build folder (build/ unless given), for either choice. The build's
# progress is shown: the first one takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

choice=auto
case "${1:-}" in
"") ;;
--real) choice=real ;;
--simulated) choice=simulated ;;
*) echo "usage: scripts/run.sh [--real | --simulated]" >&2; exit 2 ;;
esac

scripts/install-deps.sh run
build=${BUILD_DIR:-build}
echo "Compilando la consola en $build/ (la primera vez tarda unos minutos)..."
# Ninja's own progress: one line that it rewrites on a terminal, a line per step elsewhere.
BUILD_DIR=$build scripts/build.sh
echo "Compilación terminada."

real_port=
for base in /proc/sys/dev/parport/parport*/base-addr; do
    [ -r "$base" ] && [ "$(cut -f1 "$base")" = 888 ] && real_port=$base
done

if [ "$choice" = real ] || { [ "$choice" = auto ] && [ -n "$real_port" ]; }; then
    if [ -z "$real_port" ]; then
        echo "El núcleo no muestra ningún puerto paralelo en 0x378: no se puede usar el puerto real." >&2
        echo "Cargue sus módulos (sudo modprobe parport_pc ppdev) o use scripts/run.sh --simulated." >&2
        exit 1
    fi
    echo "Puerto paralelo real en 0x378: la consola conmuta los relés de verdad."
    exec "$build/control-grua"
fi

if [ -z "$real_port" ]; then
    echo "No se ha encontrado ningún puerto paralelo en 0x378."
fi
echo "La consola se abre sobre el simulador de relés: no se conmuta nada real."
# RELAYSIM_LOG keeps the board's log of every request, for a look afterwards.
# The board stands where the console's setting says the port is, so that the console finds it.
board=(--window --log "${RELAYSIM_LOG:-/dev/null}" --base setting --note-missing-port)
exec "$build/relaysim" "${board[@]}" -- "$build/control-grua"
