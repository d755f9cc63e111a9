#!/usr/bin/env bash
# The console on a small screen: its window keeps its layout's position where it fits and moves
# only as far as needed so that all of it is on the screen, where it works as anywhere.
# Usage: fit.sh CASE
# Cases: 800x600 scaled-150-on-1366x768 scaled-200-on-2560x1440
# Wine cases: 800x600
# E2E_LIB: the same cases on another platform (tests/win32/wine.sh).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

case "$1" in
800x600)
    start_x 800x600
    start_console_window
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    # 704 wide at 167 would end at 871: moved left to end at the screen's edge; 140 + 385 fits.
    [ "$((X + WIDTH))" -le 800 ] && [ "$((Y + HEIGHT))" -le 600 ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] ||
        fail "the window at $X,$Y ${WIDTH}x$HEIGHT is not whole on the 800x600 screen"
    [ "$((X + WIDTH))" = 800 ] || fail "the window moved further than needed: it ends at $((X + WIDTH))"
    [ "$Y" = 140 ] || fail "the window left its layout's height: at $Y"
    # The right lamps are on the screen and follow their buttons.
    click CierraGarra
    expect_writes 0x00 CierraGarra
    expect_lamps CierraGarra
    click BitBtn5
    expect_writes 0x00 CierraGarra 0x00
    expect_lamps ""
    ;;
scaled-150-on-1366x768)
    # At 150 % the window is 1056 x 578 screen pixels: at its layout's 140 (210 on the screen)
    # its bottom would pass 768, so it moves up, and only so far.
    [ "$RELAYSIM" != none ] || fail "a case for Qt's own scaling"
    start_x 1366x768
    QT_SCALE_FACTOR=1.5 start_console_window
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ "$((X + WIDTH))" -le 1366 ] && [ "$((Y + HEIGHT))" -le 768 ] ||
        fail "the window at $X,$Y ${WIDTH}x$HEIGHT is not whole on the 1366x768 screen"
    [ "$((Y + HEIGHT))" -ge 766 ] || fail "the window moved further than needed: it ends at $((Y + HEIGHT))"
    # 167 x 1.5, rounded either way.
    [ "$X" -ge 250 ] && [ "$X" -le 251 ] || fail "the window left its layout's left edge: at $X"
    ;;
scaled-200-on-2560x1440)
    # At 200 % the window is 1408 x 770 screen pixels: it fits at its layout's place, doubled,
    # and a motion and a stop work there.
    [ "$RELAYSIM" != none ] || fail "a case for Qt's own scaling"
    start_x 2560x1440
    QT_SCALE_FACTOR=2 start_console_window
    expect_whole_on_screen "$WID" 2560 1440 "the window"
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ "$X" = 334 ] && [ "$Y" = 280 ] && [ "$WIDTH" = 1408 ] ||
        fail "the window at $X,$Y ${WIDTH}x$HEIGHT is not its layout's, doubled"
    click CierraGarra 2
    expect_writes 0x00 CierraGarra
    click BitBtn5 2
    expect_writes 0x00 CierraGarra 0x00
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
