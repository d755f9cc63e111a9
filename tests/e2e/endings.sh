#!/usr/bin/env bash
# Every ending a program can answer leaves the relays off: the system's requests to end, a lost
# display, a crash, a suspend from the terminal; and a stop that nothing can cancel. The ending
# no program can answer (SIGKILL) leaves the port as it was, and the board says so.
# Usage: endings.sh CASE
source "$(dirname "$0")/lib.sh"

# The console's own pid: the board's only child.
console_pid() {
    pgrep -P "$SIM_PID" | head -n1
}

# Starts the console with forward travel running.
start_moving() {
    start_console_window "$@"
    click Adelante
    expect_writes 0x00 0x33
    CONSOLE_PID=$(console_pid)
    [ -n "$CONSOLE_PID" ] || fail "no console process"
}

ended_by() {
    wait_for 10 grep -qx "$1" "$BOARD_LOG" || fail "the board did not see the console end by «$1»: $(tail -n3 "$BOARD_LOG")"
}

start_x

case "$1" in
TERM | INT | HUP | QUIT)
    start_moving
    kill -"$1" "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 0x33 0x00
    ended_by "exit 0"
    ;;
TERM-with-box-open)
    # The third write fails: its message box is open when the request comes.
    start_moving --fault write-fails=3
    click Atras
    box=$(wait_box)
    kill -TERM "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 0x33 0x00
    grep -q '^refused 3 0x3C' "$BOARD_LOG" || fail "the failed write is not in the log"
    ;;
TERM-twice)
    # A second request while the all-off is under way changes nothing.
    start_moving
    kill -TERM "$CONSOLE_PID"; kill -INT "$CONSOLE_PID"; kill -HUP "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 0x33 0x00
    ;;
TERM-during-failed-close)
    # The all-off at close failed and says so: a request to end now ends the console without
    # running the close handling a second time.
    start_console_window --fault write-fails=2
    "$XCLOSE" "$WID"
    box=$(wait_box)
    kill -TERM "$(console_pid)"
    expect_exit 1
    expect_writes 0x00
    [ "$(grep -c '^refused ' "$BOARD_LOG")" = 1 ] || fail "the close handling ran again: $(cat "$BOARD_LOG")"
    ;;
TERM-during-start)
    # Asked to end while the window is being created: its all-off is made, the window is never
    # shown, and the close handling makes the second all-off.
    start_console --fault slow-write=1
    wait_for 10 grep -q '^claim$' "$BOARD_LOG" || fail "the console never took the port"
    CONSOLE_PID=$(console_pid)
    kill -TERM "$CONSOLE_PID"
    expect_exit 1
    expect_writes 0x00 0x00
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the window was shown"
    ;;
TERM-at-start-up-message)
    # The start-up all-off failed and its message is open: a request to end ends the console.
    start_console --fault write-fails=1
    box=$(wait_box)
    kill -TERM "$(console_pid)"
    expect_exit 1
    expect_writes
    ;;
display-lost)
    start_moving
    kill -KILL "$(cat "$WORK/xvfb.pid")"
    expect_exit 1
    expect_writes 0x00 0x33 0x00
    ;;
SEGV | ABRT)
    start_moving
    kill -"$1" "$CONSOLE_PID"
    number=$(kill -l "$1")
    expect_exit $((128 + number))
    expect_writes 0x00 0x33 0x00
    ended_by "signal $number"
    ;;
KILL)
    # Nothing can act on SIGKILL: the port keeps the last byte, and the board tells the truth.
    start_moving
    kill -KILL "$CONSOLE_PID"
    expect_exit 137
    expect_writes 0x00 0x33
    ended_by "signal 9"
    ;;
suspend)
    start_moving
    kill -TSTP "$CONSOLE_PID"
    wait_for 5 bash -c "grep -q '^State:.*T' /proc/$CONSOLE_PID/status" || fail "the console was not suspended"
    expect_writes 0x00 0x33 0x00
    kill -CONT "$CONSOLE_PID"
    wait_for 5 bash -c "! grep -q '^State:.*T' /proc/$CONSOLE_PID/status" || fail "the console did not go on"
    shot=$(screenshot resumed)
    # shellcheck disable=SC2046
    [ "$(pixel "$shot" $(on_screen "${LAMP[Adelante]}"))" = "#ABABAB" ] || fail "a lamp is lit after the stop"
    click Atras
    expect_writes 0x00 0x33 0x00 0x3C
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
stop-slides-off)
    # A stop acts on the press: sliding off before the release still stops, once.
    start_moving
    # shellcheck disable=SC2086
    xdotool mousemove --window "$WID" ${AT[Paro]} mousedown 1
    expect_writes 0x00 0x33 0x00
    xdotool mousemove --window "$WID" 360 20 mouseup 1
    expect_writes 0x00 0x33 0x00
    # A motion slid off before the release does nothing.
    # shellcheck disable=SC2086
    xdotool mousemove --window "$WID" ${AT[Atras]} mousedown 1
    xdotool mousemove --window "$WID" 360 20 mouseup 1
    expect_writes 0x00 0x33 0x00
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
