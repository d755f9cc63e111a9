#!/usr/bin/env bash
# The console's life on the simulated board: all off when the window appears, all off when it
# is closed through the window system, and exactly one more all-off when Salir is pressed.
# Usage: lifecycle.sh CASE
# Cases: start-and-close close-while-moving salir
# Wine cases: start-and-close close-while-moving salir
# E2E_LIB: the same cases on another platform (tests/win32/wine.sh).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

start_x

case "$1" in
start-and-close)
    start_console_window
    expect_writes 0x00
    "$XCLOSE" "$WID"
    expect_writes 0x00 0x00
    expect_exit 0
    grep -q '^release$' "$BOARD_LOG" || fail "the port was not given back"
    ;;
close-while-moving)
    start_console_window
    click Adelante
    expect_writes 0x00 0x33
    "$XCLOSE" "$WID"
    expect_writes 0x00 0x33 0x00
    expect_exit 0
    ;;
salir)
    start_console_window
    click AbreGarra
    expect_writes 0x00 0x8C
    click Salir
    expect_exit 0
    # One all-off from Salir and none from close handling.
    expect_writes 0x00 0x8C 0x00
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
