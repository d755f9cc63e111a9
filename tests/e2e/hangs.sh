#!/usr/bin/env bash
# A console that stops answering with a motion running stops the machine: a frozen display, a
# window destroyed by another program, a request to end that the parent left ignored, a console
# that can start no thread, and a storm of clicks in front of the stop; clicks and a stop that
# reach a console held up are handled in the order they were made.
# Usage: hangs.sh CASE
# Cases: frozen-display window-destroyed TERM-ignored-by-the-parent click-storm stop-behind-queued-clicks
# Unsanitized cases: no-new-thread short-of-descriptors short-of-memory
# Wine cases: stop-behind-queued-clicks
# E2E_LIB: the same cases on another platform (tests/win32/wine.sh).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

last_write_is_zero() {
    [ "$(writes | awk '{print $NF}')" = 0x00 ]
}

now() {
    date +%s.%N
}

# Fails unless the port holds 0 within $1 seconds of the moment $2; the console ending first
# ends the wait too.
expect_zero_within() {
    local limit=$1 since=$2
    wait_for $((limit + 1)) last_write_is_zero || fail "relays got [$(writes)]: no 0x00 after the hang"
    local took
    took=$(awk -v a="$since" -v b="$(now)" 'BEGIN {printf "%.2f", b - a}')
    awk -v t="$took" -v l="$limit" 'BEGIN {exit !(t <= l)}' || fail "the 0x00 came $took s after the hang, more than $limit s"
    echo "the 0x00 came within $took s"
}

said() {
    grep -qE "$1" "$CONSOLE_ERR"
}

start_x

case "$1" in
frozen-display)
    # The X server stops answering, as a hung server or compositor does: the motion does not run
    # on for as long as the freeze, and once the server answers again the box says why.
    start_moving
    xvfb=$(cat "$WORK/xvfb.pid")
    kill -STOP "$xvfb"
    frozen=$(now)
    expect_zero_within 5 "$frozen"
    # The freeze goes on after the 0, and nothing starts the motion again meanwhile.
    settle 1000
    last_write_is_zero || fail "relays got [$(writes)] while the display was frozen"
    kill -CONT "$xvfb"
    wait_box >/dev/null
    said "La pantalla no ha respondido durante|ha estado bloqueada durante" || fail "no message said what happened"
    expect_lamps ""
    "$XCLOSE" "$WID"
    expect_exit 0
    last_write_is_zero || fail "relays got [$(writes)]"
    ;;
window-destroyed)
    # Another X client destroys the main window (xdotool windowclose does): the close handling
    # runs as for the operator's close.
    start_moving
    xdotool windowclose "$WID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ;;
TERM-ignored-by-the-parent)
    # A log-out's TERM ends the console even where the parent left it ignored.
    start_moving --ignore TERM
    kill -TERM "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ;;
no-new-thread)
    # No thread can be started any more once the console runs; beyond the 30 s after which idle
    # threads of a thread pool would have ended, a motion, its lamp, the stop and a request to
    # end all still work.
    export NO_THREADS_FILE=$WORK/no-threads
    LD_PRELOAD=$NO_THREADS start_moving
    touch "$NO_THREADS_FILE"
    # Qt ends a thread pool's idle threads after 30 s: past that, a pool that let them go would
    # have to start new ones.
    live_for 32 "the pool's idle threads' 30 s"
    click Atras
    expect_writes 0x00 Adelante Atras
    expect_lamps Atras
    click Paro
    expect_writes 0x00 Adelante Atras 0x00
    expect_lamps ""
    click SubirBrazo
    expect_writes 0x00 Adelante Atras 0x00 SubirBrazo
    kill -TERM "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante Atras 0x00 SubirBrazo 0x00
    ;;
short-of-descriptors | short-of-memory)
    # Started short of what its window needs: it says why, opens no window and ends with status 1.
    if [ "$1" = short-of-descriptors ]; then limit=--nofile=12; else limit=--as=300000000; fi
    setsid setpriv --pdeathsig TERM "$RELAYSIM" --log "$BOARD_LOG" -- prlimit "$limit" -- "$CONSOLE" 2>"$CONSOLE_ERR" &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
    expect_exit 1
    said "no se ha abierto. El equipo no tiene" || fail "no message said why: $(cat "$CONSOLE_ERR")"
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the window was shown"
    ;;
click-storm)
    # Thousands of clicks alternating between two motions, as a broken touch screen or an
    # injecting program makes, then PARO: the stop reaches the port within 3 s of its press, and
    # the motions that waited too long are not run, with one box that says so.
    start_moving
    read -r ax ay <<<"$(on_screen "${AT[Adelante]}")"
    read -r bx by <<<"$(on_screen "${AT[Atras]}")"
    "$XSTORM" 5000 "$ax" "$ay" "$bx" "$by"
    pressed=$(now)
    read -r px py <<<"$(on_screen "${AT[Paro]}")"
    xdotool mousemove "$px" "$py" click 1
    expect_zero_within 3 "$pressed"
    echo "of 10000 motion clicks, $(($(write_count) - 3)) were written"
    said "No se ha ejecutado la orden" || fail "no message said that late clicks were not run"
    [ "$(grep -c 'No se ha ejecutado la orden' "$CONSOLE_ERR")" = 1 ] || fail "the late clicks were told more than once"
    "$XCLOSE" "$WID"
    expect_exit 0
    last_write_is_zero || fail "relays got [$(writes)]"
    ;;
stop-behind-queued-clicks)
    # A click and then a stop's press that reach the console together (it was held up, as a
    # loaded machine holds a program up, while the operator clicked a motion and then pressed
    # PARO): it handles them in the order they were made, so the motion runs and the stop,
    # made last, is the last write; the motion's lamp is dark.
    start_console_window
    expect_writes 0x00
    console=$(console_pid)
    read -r ax ay <<<"$(on_screen "${AT[Adelante]}")"
    read -r px py <<<"$(on_screen "${AT[Paro]}")"
    [ "$(xprop -id "$WID" _NET_WM_PID | awk '{print $NF}')" = "$console" ] ||
        fail "the window is not of process $console: $(xprop -id "$WID" _NET_WM_PID)"
    xdotool mousemove "$ax" "$ay"
    kill -STOP "$console"
    wait_for 5 is_stopped "$console" || fail "the console did not stop"
    xdotool click 1 mousemove "$px" "$py" mousedown 1
    kill -CONT "$console"
    expect_writes 0x00 Adelante 0x00
    xdotool mouseup 1
    expect_lamps ""
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
