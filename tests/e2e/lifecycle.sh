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
HOLD_THREAD=$(dirname "$0")/hold_thread.py

# The bytes waiting to be read on the unix socket that is descriptor $2 of process $1.
unread_on() {
    local inode
    inode=$(readlink "/proc/$1/fd/$2" | tr -dc 0-9)
    ss -xaH | awk -v inode="$inode" '$6 == inode {print $3}'
}

# Milliseconds of CPU that thread $2 of process $1 has used.
cpu_ms() {
    awk -v tick="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / tick)}' "/proc/$1/task/$2/stat"
}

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
    # it is back waiting on the connection, and a second of idling costs it almost no CPU. With
    # Qt's thread held up and the display's news unread, the interface, woken once, waits for
    # that thread instead of spinning on the readable connection.
    start_console_window
    console=$(console_pid)
    reader=$(grep -lx QXcbEventQueue /proc/"$console"/task/*/comm | head -n1 | cut -d/ -f5)
    [ -n "$reader" ] || fail "no thread of Qt's that reads the display"
    reader_waits() { [ -n "$("$POLL_SET" "$console" "$reader")" ]; }
    waits_on_display() { "$POLL_SET" "$console" "$console" | grep -qx "$display"; }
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
        wait_for 5 reader_waits || fail "Qt's reading thread never waits on the display ($round)"
        display=$("$POLL_SET" "$console" "$reader" | head -n1)
        wait_for 5 waits_on_display ||
            fail "after $round the interface thread does not wait on the display's descriptor $display:" \
                "[$("$POLL_SET" "$console" "$console" | paste -sd' ' -)]"
        before=$(cpu_ms "$console" "$console")
        live_for 1 "a second of idling ($round)"
        spent=$(($(cpu_ms "$console" "$console") - before))
        [ "$spent" -le 100 ] || fail "idle after $round, the interface thread spent $spent ms of CPU in a second"
    done
    "$HOLD_THREAD" "$reader" >"$WORK/held" 2>&1 &
    holder=$!
    STARTED+=("$holder")
    wait_for 5 grep -qx held "$WORK/held" || fail "Qt's reading thread could not be held: $(cat "$WORK/held")"
    point_at Paro
    has_unread() { [ "$(unread_on "$console" "$display")" -gt 0 ]; }
    wait_for 5 has_unread || fail "the pointer's moves left nothing unread for the held thread"
    before=$(cpu_ms "$console" "$console")
    live_for 1 "a second with Qt's reading thread held"
    spent=$(($(cpu_ms "$console" "$console") - before))
    has_unread || fail "the display's news was read while Qt's reading thread was held"
    [ "$spent" -le 100 ] || fail "with Qt's reading thread held, the interface thread spent $spent ms of CPU in a second"
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    # Let go, Qt's thread reads what was waiting, and the console still works.
    click Adelante
    expected+=(Adelante)
    expect_writes "${expected[@]}"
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
