#!/usr/bin/env bash
# The console opens only on the operator's own screen: a platform that shows the window nowhere
# or to the network, and a display that is missing or out of reach, are refused with a message,
# status 1 and not a single write to the relays.
# Usage: screens.sh CASE
# Cases: no-display unreachable-display offscreen vnc minimal fallback-list
source "$(dirname "$0")/lib.sh"

refused() {
    local fragment=$1; shift
    env "$@" setpriv --pdeathsig TERM "$RELAYSIM" --log "$BOARD_LOG" -- "$CONSOLE" 2>"$CONSOLE_ERR" &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
    # Watched while it runs: nothing may listen for a viewer on the network.
    ( set +e; while kill -0 "$SIM_PID" 2>/dev/null; do ss -Hltn 'sport >= :5900 and sport <= :5910'; sleep 0.01; done ) >"$WORK/listening" &
    local watcher=$!
    STARTED+=("$watcher")
    expect_exit 1
    # The watcher ends with its last look once the console has gone.
    wait "$watcher" || true
    grep -q . "$WORK/listening" && fail "something listened on the network: $(cat "$WORK/listening")"
    grep -q '^write ' "$BOARD_LOG" && fail "something reached the relays"
    grep -q '^claim' "$BOARD_LOG" && fail "the port was taken"
    grep -qF -- "$fragment" "$CONSOLE_ERR" || fail "the message does not say «$fragment»: $(cat "$CONSOLE_ERR")"
    # Said once, first: the console did not open (and never that it ends).
    [ "$(grep -c 'no se ha abierto\|no se abre\|termina' "$CONSOLE_ERR")" = 1 ] ||
        fail "the message says more than once that the console did not open: $(cat "$CONSOLE_ERR")"
}

case "$1" in
no-display)
    refused "control-grua: La consola no se ha abierto. No hay ninguna pantalla gráfica" -u DISPLAY -u WAYLAND_DISPLAY
    ;;
unreachable-display)
    # A display number no server here has.
    refused "control-grua: La consola no se ha abierto. No se puede conectar con la pantalla gráfica «:247»" -u WAYLAND_DISPLAY DISPLAY=:247
    ;;
offscreen | vnc | minimal)
    start_x
    refused "control-grua: La consola no se ha abierto. La plataforma gráfica «$1»" QT_QPA_PLATFORM="$1"
    ;;
fallback-list)
    # Every platform of a list must be acceptable, not only the first.
    start_x
    refused "control-grua: La consola no se ha abierto. La plataforma gráfica «vnc»" QT_QPA_PLATFORM="xcb;vnc"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
