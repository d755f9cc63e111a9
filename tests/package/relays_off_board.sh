#!/usr/bin/env bash
# The power-on all-off on the simulated board: one 0 on the data lines and status 0 where the port
# is there; where it is missing or refused, a message, a status other than 0, and nothing written.
# Needs RELAYSIM and RELAYS_OFF in the environment (CTest sets them).
set -euo pipefail
: "${RELAYSIM:?}" "${RELAYS_OFF:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/relays-off.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# fault | expected status | the board's log of writes | a piece of the message
cases=(
    "none|0|write 1 0x00|"
    "no-port|1||no muestra ningún puerto paralelo en 0x378"
    "no-node|1||(ENOENT)"
    "claim-refused|1||controlador de impresora"
    "port-busy|1||otra consola abierta (ppdev0)"
    "write-fails=1|1||(EIO)"
    "other-writer=1:0x04|0|write 1 0x00|"
    "other-writer=1:0x04+deaf-from=1|1||PPRDATA en /dev/parport0 tras escribir 0x00: 0x04"
    "empty|1||no responde ningún puerto paralelo"
)
for row in "${cases[@]}"; do
    IFS='|' read -r fault status expected_writes message <<<"$row"
    faults=()
    # Faults joined by "+": what the driver's probe left (other-writer), and how the port answers.
    if [ "$fault" != none ]; then
        IFS=+ read -ra each <<<"$fault"
        for one in "${each[@]}"; do faults+=(--fault "$one"); done
    fi
    got=0
    "$RELAYSIM" --log "$work/board.log" "${faults[@]}" -- "$RELAYS_OFF" 2>"$work/err" || got=$?
    writes=$(grep '^write ' "$work/board.log" | cut -d' ' -f1-3 | paste -sd' ' - || true)
    [ "$got" = "$status" ] || fail "$fault: status $got, expected $status"
    [ "$writes" = "$expected_writes" ] || fail "$fault: the relays got [$writes], expected [$expected_writes]"
    if [ -n "$message" ]; then
        grep -qF "$message" "$work/err" || fail "$fault: no «$message» in: $(cat "$work/err")"
        grep -q '^control-grua relays-off: No se han podido apagar los relés al detectar el puerto: ' "$work/err" ||
            fail "$fault: the message does not say who speaks and what did not happen: $(cat "$work/err")"
        [ "$(grep -o 'apagar los relés' "$work/err" | wc -l)" = 1 ] || fail "$fault: the outcome is said more than once: $(cat "$work/err")"
    else
        [ ! -s "$work/err" ] || fail "$fault: said something: $(cat "$work/err")"
        grep -q '^release' "$work/board.log" || fail "$fault: the port was not given back"
    fi
    echo "ok: $fault"
done

# A bad address is refused before the port is opened, with status 2.
got=0
"$RELAYSIM" --log "$work/board.log" -- "$RELAYS_OFF" --port 0x37A parport0 2>"$work/err" || got=$?
[ "$got" = 2 ] || fail "--port 0x37A: status $got, expected 2"
grep -q '^open' "$work/board.log" && fail "--port 0x37A: the port was opened"
grep -qF "«0x37A», en la opción --port, no es una dirección de puerto válida" "$work/err" ||
    fail "--port 0x37A: no message in: $(cat "$work/err")"
echo "ok: bad address"
echo "PASS"
