#!/usr/bin/env bash
# The Windows console's keyboard under Wine: Tab follows the tab orders of the layout across the
# group boxes and Salir (not the order of creation), Enter acts on the focused button, Esc on none.
# Usage: keyboard.sh CASE
source "$(dirname "$0")/wine.sh"

start_x

case "$1" in
tab-order)
    start_console_window
    # From TraccionDerecha: its box's three other motions, its tall stop, BitBtn3, BitBtn4, Paro,
    # then Salir, then SubirBrazo in the other box.
    xdotool key --window "$WID" --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
    expect_writes 0x00 0x4C
    # Back over Salir to the last stop of the first box.
    xdotool key --window "$WID" --delay 50 shift+Tab shift+Tab Escape Return
    expect_writes 0x00 0x4C 0x00
    [ -n "$(visible_window "$CONSOLE_TITLE")" ] || fail "Esc or a stop closed the window"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
