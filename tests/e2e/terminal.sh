#!/usr/bin/env bash
# The README's run command in a terminal of its own, a motion running: Ctrl+C in that terminal,
# or the terminal going away, leaves every relay off.
# Usage: terminal.sh CASE
# Cases: ctrl-c hangup
source "$(dirname "$0")/lib.sh"

start_x 1400x800
TMUX_SOCKET=$WORK/tmux
in_terminal() {
    tmux -S "$TMUX_SOCKET" "$@"
}
stop_terminal() {
    tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
}

in_terminal new-session -d -x 160 -y 40 \
    "DISPLAY=$DISPLAY RELAYSIM_LOG=$BOARD_LOG BUILD_DIR=$BUILD_DIR $SOURCE_DIR/scripts/run.sh --simulated 2>$CONSOLE_ERR"
# The terminal goes with the test, pass or fail.
STARTED+=("$(in_terminal display-message -p '#{pid}')")
WID=$(wait_window "$CONSOLE_TITLE" 60)
wait_for 5 test "$(xdotool getwindowfocus 2>/dev/null)" = "$WID" || true
click Adelante
expect_writes 0x00 Adelante

case "$1" in
ctrl-c)
    in_terminal send-keys C-c
    ;;
hangup)
    # The terminal closes: the kernel hangs up its session.
    stop_terminal
    ;;
*)
    fail "unknown case $1"
    ;;
esac
wait_for 15 grep -qx "exit 0" "$BOARD_LOG" || fail "the console did not end by itself: $(tail -n3 "$BOARD_LOG")"
expect_writes 0x00 Adelante 0x00
pass "$1"
