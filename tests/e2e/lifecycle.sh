#!/usr/bin/env bash
# The console's life on the simulated board: all off when the window appears, all off when it
# is closed through the window system, and exactly one more all-off when Salir is pressed.
# Usage: lifecycle.sh CASE
# Cases: start-and-close close-while-moving salir
# Cases: said-as-root
# Cases: loads-only-what-it-uses waits-on-the-display
# Wine cases: start-and-close close-while-moving salir
# E2E_LIB: the same cases on another platform (tests/win32/wine.sh).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
POLL_SET=$(dirname "$0")/poll_set.py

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
    expect_writes 0x00 Adelante
    "$XCLOSE" "$WID"
    expect_writes 0x00 Adelante 0x00
    expect_exit 0
    ;;
salir)
    start_console_window
    click AbreGarra
    expect_writes 0x00 AbreGarra
    click Salir
    expect_exit 0
    # One all-off from Salir and none from close handling.
    expect_writes 0x00 AbreGarra 0x00
    ;;
loads-only-what-it-uses)
    # Once the window is up and has been clicked, the console holds no image-format plugin (it
    # reads its bitmaps itself) and no input-method plugin (it takes no text): the platform's
    # plugin is the only one mapped.
    start_console_window
    click Adelante
    click Paro
    expect_writes 0x00 0x33 0x00
    console=$(pgrep -P "$SIM_PID" -x control-grua) || fail "no console under the board"
    plugins=$(grep -o '/qt6/plugins/[^ ]*' "/proc/$console/maps" | sort -u)
    grep -q '/platforms/libqxcb' <<<"$plugins" || fail "the xcb platform is not seen among: $plugins"
    extra=$(grep -v '/platforms/libqxcb' <<<"$plugins" || true)
    [ -z "$extra" ] || fail "plugins the console does not use are loaded: $extra"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
waits-on-the-display)
    # Idle, the interface thread waits on the X connection beside Qt's thread that reads it, so
    # that both wake as a press arrives; and it sleeps there. Once up, and again after clicks
    # (each wakes it on the connection, which it then leaves until Qt's thread has read all),
    # it is back waiting on the connection, and a second of idling costs it almost no CPU.
    start_console_window
    console=$(console_pid)
    reader=$(grep -lx QXcbEventQueue /proc/"$console"/task/*/comm | head -n1 | cut -d/ -f5)
    [ -n "$reader" ] || fail "no thread of Qt's that reads the display"
    ticks=$(getconf CLK_TCK)
    expected=(0x00)
    for round in start clicks; do
        if [ "$round" = clicks ]; then
            for _ in 1 2 3 4 5; do
                click Adelante
                click Paro
                expected+=(Adelante 0x00)
            done
        fi
        expect_writes "${expected[@]}"
        reader_waits() { [ -n "$("$POLL_SET" "$console" "$reader")" ]; }
        wait_for 5 reader_waits ||
            fail "Qt's reading thread never waits on the display ($round)"
        display=$("$POLL_SET" "$console" "$reader" | head -n1)
        waits_on_display() { "$POLL_SET" "$console" "$console" | grep -qx "$display"; }
        wait_for 5 waits_on_display ||
            fail "after $round the interface thread does not wait on the display's descriptor $display:" \
                "[$("$POLL_SET" "$console" "$console" | paste -sd' ' -)]"
        before=$(awk '{print $14 + $15}' "/proc/$console/task/$console/stat")
        live_for 1 "a second of idling ($round)"
        after=$(awk '{print $14 + $15}' "/proc/$console/task/$console/stat")
        [ $(((after - before) * 1000 / ticks)) -le 100 ] ||
            fail "idle after $round, the interface thread spent $(((after - before) * 1000 / ticks)) ms of CPU in a second"
    done
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
said-as-root)
    # Started as root (the board's child has no raw I/O right all the same), the console says
    # so once on its terminal at start: direct I/O is for the technician. Started as anyone
    # else, it says nothing of the kind.
    start_console_window
    expect_writes 0x00
    "$XCLOSE" "$WID"
    expect_exit 0
    said=$(grep -c '^control-grua: Se ha iniciado como administrador (root): ' "$CONSOLE_ERR" || true)
    if [ "$(id -u)" = 0 ]; then
        [ "$said" = 1 ] || fail "a console started as root said so $said times: $(cat "$CONSOLE_ERR")"
        grep -qF "solo para el técnico, con la alimentación de potencia de la máquina cortada" "$CONSOLE_ERR" ||
            fail "the line does not say who direct I/O is for: $(cat "$CONSOLE_ERR")"
    else
        [ "$said" = 0 ] || fail "a console not started as root says it was"
    fi
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
