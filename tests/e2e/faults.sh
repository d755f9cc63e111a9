#!/usr/bin/env bash
# The console on a port that refuses it: the operator is told what failed and what to do, is
# never shown a window that cannot switch the relays, and the process never reports success.
# Usage: faults.sh CASE
# Cases: claim-refused port-busy no-node no-port close-fails salir-fails port-gone
# Cases: stop-while-the-box-is-open salir-while-the-box-is-open port-comes-back
# Cases: last-box-keeps-the-stops
# Cases: pause-while-the-box-is-open
source "$(dirname "$0")/lib.sh"

start_x

# A start-up whose all-off cannot be written: a message, no window, status 1.
refused_at_start() {
    start_console "$@"
    dismiss_box 10
    expect_exit 1
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the window was shown"
    grep -q '^write ' "$BOARD_LOG" && fail "something reached the relays"
    for fragment in "${EXPECT_MESSAGE[@]}"; do
        grep -qF -- "$fragment" "$CONSOLE_ERR" || fail "the message does not say «$fragment»: $(cat "$CONSOLE_ERR")"
    done
}

# The window must never have been mapped: watched from outside while the console starts.
never_mapped() {
    ! grep -q . "$WORK/mapped"
}

expect_one_box() {
    wait_box >/dev/null
    [ "$(message_boxes | wc -l)" = 1 ] || fail "$(message_boxes | wc -l) message boxes are open"
}

# Forward travel runs and backward's write fails (the board fails its third and fifth writes):
# its box is open, the lamps still show forward.
moving_with_a_failed_motions_box() {
    start_console_window --fault write-fails=3 --fault write-fails=5
    click Adelante
    click Atras
    expect_one_box
    expect_writes 0x00 Adelante
}

case "$1" in
pause-while-the-box-is-open)
    # The box of a failed motion is open and in front: Pause still stops, as a stop button does,
    # and the box goes since its problem is over.
    moving_with_a_failed_motions_box
    xdotool key --window "$WID" Pause
    expect_writes 0x00 Adelante 0x00
    expect_lamps ""
    wait_for 5 no_message_box || fail "the box outlived its problem"
    # Pause in the box itself, with the box holding the keyboard.
    click Atras
    box=$(wait_box)
    xdotool windowfocus --sync "$box"
    wait_for 5 has_focus "$box" || fail "the box did not take the keyboard"
    # To the keyboard, not to the box: the press closes it, and its release finds no window.
    xdotool key Pause
    expect_writes 0x00 Adelante 0x00 0x00
    wait_for 5 no_message_box || fail "the box outlived its problem"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
stop-while-the-box-is-open)
    # The third write fails while forward travel runs: the box opens and blocks nothing.
    moving_with_a_failed_motions_box
    expect_lamps Adelante
    click BitBtn3
    expect_writes 0x00 Adelante 0x00
    expect_lamps ""
    # The stop went through: what the box said is over, and it goes.
    wait_for 5 no_message_box || fail "the box outlived its problem"
    # A new failure: one box again, naming the motion that did not start.
    click SubirBrazo
    wait_for 5 grep -q '^refused 5 0x4C ' "$BOARD_LOG" || fail "the fifth write was not attempted"
    expect_one_box
    grep -qF "No se ha puesto en marcha la subida del brazo: el puerto paralelo 0x378 no responde." "$CONSOLE_ERR" ||
        fail "the message does not name the motion: $(cat "$CONSOLE_ERR")"
    expect_lamps ""
    "$XCLOSE" "$WID"
    expect_exit 0
    [ -z "$(message_boxes)" ] || fail "the message box outlived the console"
    ;;
last-box-keeps-the-stops)
    # The all-off at close fails with forward travel running: the last box is open, motions no
    # longer start, a stop still writes 0 and says so, and the console ends when the box goes.
    start_console_window --fault write-fails=3 --fault write-fails=5
    click Adelante
    expect_writes 0x00 Adelante
    "$XCLOSE" "$WID"
    expect_one_box
    grep -qF "La consola termina ahora. No se han podido apagar los relés: " "$CONSOLE_ERR" ||
        fail "the last box does not lead with the ending: $(cat "$CONSOLE_ERR")"
    grep -qxF "Los botones PARO siguen funcionando mientras este mensaje está abierto; los demás están desactivados." \
        "$CONSOLE_ERR" || fail "the last box does not say that the stops still work: $(cat "$CONSOLE_ERR")"
    click Atras
    click BitBtn3
    expect_writes 0x00 Adelante 0x00
    # What the port holds, never what the relays did.
    wait_for 5 grep -qF "El PARO ha llegado al puerto: ahora tiene 0x00, el byte que no activa ningún relé." "$CONSOLE_ERR" ||
        fail "the box does not say what the stop wrote: $(cat "$CONSOLE_ERR")"
    grep -q ' 0x3C' "$BOARD_LOG" && fail "a motion started while the console was ending"
    kill -0 "$SIM_PID" 2>/dev/null || fail "the console ended before the box was dismissed"
    dismiss_box
    expect_exit 1
    expect_writes 0x00 Adelante 0x00
    ;;
salir-while-the-box-is-open)
    start_console_window --fault write-fails=2
    click Adelante
    expect_one_box
    click Salir
    expect_exit 0
    expect_writes 0x00 0x00
    ;;
port-comes-back)
    # The port is away for the third and fourth attempts and back for the fifth.
    start_console_window --fault gone-between=3:4
    click Adelante
    expect_writes 0x00 Adelante
    click Atras
    expect_one_box
    grep -qF "(ENODEV)" "$CONSOLE_ERR" || fail "the message does not name ENODEV"
    expect_lamps Adelante
    # The next press opens the port afresh and finds it still away: the same words and remedy.
    click SubirBrazo
    wait_for 5 grep -q '^claim-refused 4 ENODEV$' "$BOARD_LOG" || fail "the press did not open the port afresh"
    expect_one_box
    expect_lamps Adelante
    [ "$(grep -c 'el puerto paralelo 0x378 ya no está disponible\.$' "$CONSOLE_ERR")" = 2 ] ||
        fail "the port away is not told the same way twice: $(cat "$CONSOLE_ERR")"
    [ "$(grep -c 'Cuando el puerto vuelva, pulse primero un PARO\.' "$CONSOLE_ERR")" = 2 ] ||
        fail "the remedy does not ask for a PARO first: $(cat "$CONSOLE_ERR")"
    grep -qF "no se ha podido tomar" "$CONSOLE_ERR" && fail "the claim is told otherwise: $(cat "$CONSOLE_ERR")"
    # Back: the press goes through without a restart.
    click TraccionIzquierda
    expect_writes 0x00 Adelante TraccionIzquierda
    expect_lamps TraccionIzquierda
    [ "$(grep -c '^open$' "$BOARD_LOG")" = 3 ] || fail "the port was not opened once per press after it went"
    "$XCLOSE" "$WID"
    expect_exit 0
    expect_writes 0x00 Adelante TraccionIzquierda 0x00
    ;;
claim-refused)
    # The printer driver has the port.
    EXPECT_MESSAGE=("La consola no se ha abierto. No se han podido apagar los relés: el puerto paralelo 0x378 lo tiene el controlador de impresora del núcleo (lp)."
                    "No conecte la potencia de la máquina; si ya la tiene y se mueve, pulse la parada de emergencia."
                    "PPCLAIM en /dev/parport0" "(ENXIO)" "modprobe -r lp")
    ( set +e; while :; do visible_window "$CONSOLE_TITLE"; sleep 0.02; done ) >"$WORK/mapped" &
    watcher=$!
    STARTED+=("$watcher")
    refused_at_start --fault claim-refused
    kill "$watcher" 2>/dev/null || fail "the watch on the window ended early"
    never_mapped || fail "the window was shown"
    ;;
port-busy)
    # Another console has the port: refused at once, and the message says who holds it.
    EXPECT_MESSAGE=("PPCLAIM" "(ENXIO)" "otra consola abierta (ppdev0)" "Cierre la otra consola"
                    "use los botones PARO de la consola que tiene el puerto y ciérrela con «Salir»")
    refused_at_start --fault port-busy
    grep -qF "modprobe -r lp" "$CONSOLE_ERR" && fail "the printer driver is blamed for another console: $(cat "$CONSOLE_ERR")"
    # The console that holds the port knows what it wrote: no call for the emergency stop.
    grep -qF "parada de emergencia" "$CONSOLE_ERR" && fail "the refusal calls for the emergency stop: $(cat "$CONSOLE_ERR")"
    ;;
no-node)
    EXPECT_MESSAGE=("/dev/parport0" "(ENOENT)" "modprobe ppdev")
    refused_at_start --fault no-node
    ;;
no-port)
    # No kernel port: direct I/O is tried and refused, as the board's child has no raw-I/O right.
    EXPECT_MESSAGE=("0x378" "ioperm" "modprobe parport_pc ppdev")
    refused_at_start --fault no-port
    ;;
close-fails)
    start_console_window --fault write-fails=2
    "$XCLOSE" "$WID"
    dismiss_box
    expect_exit 1
    grep -q '^refused 2 0x00 .* EIO$' "$BOARD_LOG" || fail "the all-off at close was not attempted"
    grep -qF "La consola termina ahora." "$CONSOLE_ERR" || fail "the message does not say that the console ends"
    ;;
salir-fails)
    start_console_window --fault write-fails=2
    click Salir
    dismiss_box
    expect_exit 1
    ;;
port-gone)
    # The port vanishes while the console runs: each press says so, the lamps do not lie, and
    # the console still lets the operator out.
    start_console_window --fault gone-from=2
    click Adelante
    dismiss_box
    shot=$(screenshot port-gone)
    # shellcheck disable=SC2046
    [ "$(pixel "$shot" $(on_screen "${LAMP[Adelante]}"))" = "$DARK_LAMP" ] || fail "the lamp of a motion that never started is lit"
    grep -qF "(ENODEV)" "$CONSOLE_ERR" || fail "the message does not name ENODEV"
    "$XCLOSE" "$WID"
    dismiss_box
    expect_exit 1
    expect_writes 0x00
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
