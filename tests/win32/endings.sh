#!/usr/bin/env bash
# The Windows console's endings under Wine: the session's end and a crash each leave the relays
# off; a stop acts on the press, and sliding off cancels only a motion.
# Usage: endings.sh CASE
# Wine cases: end-session crash crash-holding-the-library-lock stop-slides-off
source "$(dirname "$0")/wine.sh"

start_moving() {
    start_console_window
    click Adelante
    expect_writes 0x00 0x33
}

# Presses the mouse on a control, then slides off to the title bar and lets go there.
press_and_slide_off() {
    local x y
    read -r x y <<<"${AT[$1]}"
    xdotool mousemove --window "$WID" $((x + CLIENT_X)) $((y + CLIENT_Y)) sleep 0.15 mousedown 1
}
release_elsewhere() {
    xdotool mousemove --window "$WID" 360 10 sleep 0.15 mouseup 1
}

start_x

case "$1" in
end-session)
    # Log-off or shut-down: WM_QUERYENDSESSION and WM_ENDSESSION, as wineboot sends them.
    start_moving
    setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio wine wineboot --end-session >/dev/null 2>&1 &
    STARTED+=($!)
    expect_exit 0
    expect_writes 0x00 0x33 0x00
    ;;
crash)
    # The driver library faults in the middle of a motion's write: the relays may be on, and the
    # unhandled-exception filter writes 0 before the process dies of the access violation.
    start_console_window --crash-at 3
    click Adelante
    expect_writes 0x00 0x33
    click Atras
    expect_exit 5 # EXCEPTION_ACCESS_VIOLATION, 0xC0000005, as far as Linux sees it
    expect_writes 0x00 0x33 0x3C 0x00
    ;;
crash-holding-the-library-lock)
    # The library crashes inside a write that holds its own lock: the net's write would wait for
    # ever. It is given a second, and the process dies of the access violation all the same,
    # instead of hanging with the relays as they were.
    start_console_window --crash-at 3 --locked
    click Adelante
    expect_writes 0x00 0x33
    click Atras
    expect_exit 5
    expect_writes 0x00 0x33 0x3C
    ;;
stop-slides-off)
    start_moving
    press_and_slide_off Paro
    expect_writes 0x00 0x33 0x00
    release_elsewhere
    expect_writes 0x00 0x33 0x00
    press_and_slide_off Atras
    release_elsewhere
    expect_writes 0x00 0x33 0x00
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
