#!/usr/bin/env bash
# The console on a board that does not hold what it is told, and on a port placed elsewhere: a
# write counts only when the data register holds its byte, and the console, the wiring check
# and relays-off follow the one setting of the port's address.
# Usage: readback.sh CASE
# Cases: deaf-from empty other-writer base-and-port bad-option check-and-relays-off
source "$(dirname "$0")/lib.sh"
: "${CHECK:?}" "${RELAYS_OFF:?}"

start_x

# The console on the board, with the board's options and then the console's own.
start_console_with() { # BOARD_OPTIONS... -- CONSOLE_OPTIONS...
    local board=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do board+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    setsid setpriv --pdeathsig TERM "$RELAYSIM" --log "$BOARD_LOG" "${board[@]}" -- "$CONSOLE" "$@" \
        2>"$CONSOLE_ERR" 5<&- &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
}

expect_message() {
    local fragment
    for fragment in "$@"; do
        wait_for 5 grep -qF -- "$fragment" "$CONSOLE_ERR" ||
            fail "the message does not say «$fragment»: $(cat "$CONSOLE_ERR")"
    done
}

case "$1" in
deaf-from)
    # From the third write on, the port takes every write and keeps its byte, as one unbound
    # from its driver: the motion and the stop after it are refused, and the lamp keeps showing
    # what the port holds.
    start_console_with --fault deaf-from=3 -- ; WID=$(wait_window "$CONSOLE_TITLE")
    click Adelante
    expect_writes 0x00 Adelante
    click Atras
    wait_box >/dev/null
    expect_message "No se ha puesto en marcha el avance hacia atrás: el puerto paralelo 0x378 no ha tomado el byte: tiene 0x33 en lugar de 0x3C." \
        "PPRDATA en /dev/parport0 tras escribir 0x3C: 0x33"
    expect_lamps Adelante
    click BitBtn3
    wait_for 5 grep -q '^deaf 4 0x00 ' "$BOARD_LOG" || fail "the stop was not attempted: $(cat "$BOARD_LOG")"
    expect_message "No se han podido apagar los relés: el puerto paralelo 0x378 ya no está disponible."
    expect_lamps Adelante
    expect_writes 0x00 Adelante
    ;;
empty)
    # Nothing answers at the address: the start-up's all-off reads back 0xFF, and the console
    # does not open.
    start_console_with --fault empty --
    dismiss_box 10
    expect_exit 1
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the window was shown"
    grep -q '^deaf 1 0x00 ' "$BOARD_LOG" || fail "the all-off was not attempted: $(cat "$BOARD_LOG")"
    expect_message "La consola no se ha abierto. No se han podido apagar los relés: en la dirección 0x378 no responde ningún puerto paralelo." \
        "/etc/control-grua.conf" "--port"
    ;;
other-writer)
    # Another program puts 0x41 on the port before the third write: the motion is refused,
    # naming what the port holds; the stop goes out all the same and counts.
    start_console_with --fault other-writer=3:0x41 -- ; WID=$(wait_window "$CONSOLE_TITLE")
    click Adelante
    expect_writes 0x00 Adelante
    click Atras
    wait_box >/dev/null
    expect_message "No se ha puesto en marcha el avance hacia atrás: otro programa o controlador ha escrito en el puerto paralelo 0x378, que ahora tiene 0x41 en lugar del 0x33 que escribió la consola."
    grep -q '^other-writer 0x41 ' "$BOARD_LOG" || fail "the other program did not write"
    grep -q ' 0x3C ' "$BOARD_LOG" && fail "the motion was written over the other program's byte"
    click BitBtn3
    expect_writes 0x00 Adelante 0x00
    expect_lamps ""
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
base-and-port)
    # A card at 0xD010: the console refuses the default address, naming the port the system
    # has; with --port 0xD010 it writes there.
    start_console_with --base 0xD010 --
    dismiss_box 10
    expect_exit 1
    expect_message "el sistema tiene el puerto paralelo parport0 en 0xD010, no en 0x378" "--port 0xD010"
    grep -q '^write \|^open' "$BOARD_LOG" && fail "the port was touched: $(cat "$BOARD_LOG")"
    : >"$CONSOLE_ERR"
    start_console_with --base 0xD010 -- --port 0xD010
    WID=$(wait_window "$CONSOLE_TITLE")
    grep -q '^# parport0 at 0xD010' "$BOARD_LOG" || fail "the board is not at 0xD010"
    click SubirBrazo
    expect_writes 0x00 SubirBrazo
    expect_lamps SubirBrazo
    "$XCLOSE" "$WID"
    expect_exit 0
    expect_writes 0x00 SubirBrazo 0x00
    ;;
bad-option)
    # An option the console cannot follow: a message, status 2, the port never opened.
    BOX_TITLE='^control-grua$' # no window yet: the box bears the program's name
    start_console_with -- --port 0x37A
    dismiss_box 10
    expect_exit 2
    grep -q '^open\|^write ' "$BOARD_LOG" && fail "the port was touched: $(cat "$BOARD_LOG")"
    expect_message "La consola no se ha abierto. «0x37A», en la opción --port, no es una dirección de puerto válida." \
        "No se ha escrito nada en el puerto paralelo."
    ;;
check-and-relays-off)
    # The wiring check and relays-off follow --port as the console does.
    setpriv --pdeathsig TERM "$RELAYSIM" --log "$BOARD_LOG" --base 0xD010 -- "$CHECK" --port 0xD010 \
        >"$WORK/check.out" 2>"$CONSOLE_ERR" &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
    WID=$(wait_window '^Prueba de cableado$')
    expect_writes 0x00
    "$XCLOSE" "$WID"
    expect_exit 0
    expect_writes 0x00 0x00
    status=0
    "$RELAYSIM" --log "$WORK/off.log" --base 0xD010 -- "$RELAYS_OFF" --port 0xD010 parport0 2>"$WORK/off.err" || status=$?
    [ "$status" = 0 ] || fail "relays-off ended with $status: $(cat "$WORK/off.err")"
    grep -q '^write 1 0x00 ' "$WORK/off.log" || fail "relays-off did not switch off the card: $(cat "$WORK/off.log")"
    # Without the setting, the card is not the relays' port: left alone, status 0.
    "$RELAYSIM" --log "$WORK/off.log" --base 0xD010 -- "$RELAYS_OFF" parport0 2>"$WORK/off.err" ||
        fail "relays-off failed on a port that is not the relays'"
    grep -q '^open\|^write ' "$WORK/off.log" && fail "relays-off touched another port: $(cat "$WORK/off.log")"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
