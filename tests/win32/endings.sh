#!/usr/bin/env bash
# The Windows console's endings under Wine: the session's end and a crash each leave the relays
# off; a stop acts on the press, and sliding off cancels only a motion.
# Usage: endings.sh CASE
# Wine cases: end-session crash crash-holding-the-library-lock stop-slides-off
# Wine cases: window-procedure-blocks
source "$(dirname "$0")/wine.sh"

start_moving() {
    start_console_window
    click Adelante
    expect_writes 0x00 Adelante
}

# Presses the mouse on a control, then slides off to the title bar and lets go there.
press_and_slide_off() {
    point_at "$1"
    xdotool mousedown 1
}
release_elsewhere() {
    pointer_to 360 10
    xdotool mouseup 1
}

# Whether the last byte is 0 and comes after the byte $1.
last_write_is_zero_after() {
    local all
    all=$(writes)
    [ "${all##* }" = 0x00 ] && [[ "$all" == *"$1 0x00"* || "$all" == *"$1 "*" 0x00" ]]
}

start_x

case "$1" in
end-session)
    # Log-off or shut-down: WM_QUERYENDSESSION and WM_ENDSESSION, as wineboot sends them.
    start_moving
    setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio wine wineboot --end-session >/dev/null 2>&1 &
    STARTED+=($!)
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ;;
crash)
    # The driver library faults in the middle of a motion's write: the relays may be on, and the
    # unhandled-exception filter writes 0 before the process dies of the access violation.
    start_console_window --crash-at 3
    click Adelante
    expect_writes 0x00 Adelante
    click Atras
    expect_exit 5 # EXCEPTION_ACCESS_VIOLATION, 0xC0000005, as far as Linux sees it
    expect_writes 0x00 Adelante Atras 0x00
    # The net's 0 went out: no word of relays left on.
    grep -qF "no ha podido apagar los relés" "$CONSOLE_ERR" && fail "a net that wrote its 0 says it did not: $(cat "$CONSOLE_ERR")"
    ;;
crash-holding-the-library-lock)
    # The library crashes inside a write that holds its own lock: the net's write would wait for
    # ever. It is given a second, and the process dies of the access violation all the same,
    # instead of hanging with the relays as they were.
    start_console_window --crash-at 3 --locked
    click Adelante
    expect_writes 0x00 Adelante
    click Atras
    expect_exit 5
    expect_writes 0x00 Adelante Atras
    # The net's 0 did not go out: the terminal says so, and what to do now, in the boxes' words.
    tr -d '\r' <"$CONSOLE_ERR" | grep -qxF "control-grua: El programa ha fallado y no ha podido apagar los relés: el 0 no ha llegado al puerto." ||
        fail "the crash said nothing of the relays: $(cat "$CONSOLE_ERR")"
    tr -d '\r' <"$CONSOLE_ERR" | grep -qxF "La máquina puede seguir en marcha: pulse la parada de emergencia. No la desenclave hasta que un PARO haya llegado al puerto o se haya desconectado la placa de relés." ||
        fail "the crash's line does not say what to do now: $(cat "$CONSOLE_ERR")"
    ;;
window-procedure-blocks)
    # The window procedure blocks inside a motion's write (a driver that does not answer): the
    # watchdog's 0 reaches the port within 3 s; when the write lands after it, the console puts 0
    # there again, and once the window answers a box says what happened.
    start_moving
    touch "$WORK/hang"
    click Atras
    since=$(date +%s.%N)
    wait_for 4 last_write_is_zero_after 0x33 || fail "relays got [$(writes)]: no 0x00 while the window was blocked"
    took=$(awk -v a="$since" -v b="$(date +%s.%N)" 'BEGIN {printf "%.2f", b - a}')
    awk -v t="$took" 'BEGIN {exit !(t <= 3.0)}' || fail "the 0x00 came $took s after the block"
    echo "the 0x00 came within $took s"
    rm -f "$WORK/hang"
    expect_writes 0x00 Adelante 0x00 Atras 0x00
    wait_box >/dev/null
    "$XCLOSE" "$WID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00 Atras 0x00 0x00
    ;;
stop-slides-off)
    start_moving
    press_and_slide_off Paro
    expect_writes 0x00 Adelante 0x00
    release_elsewhere
    expect_writes 0x00 Adelante 0x00
    press_and_slide_off Atras
    release_elsewhere
    expect_writes 0x00 Adelante 0x00
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
