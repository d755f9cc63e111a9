#!/usr/bin/env bash
# The operator's buttons in the real console on the simulated board: each one, clicked where
# it stands on the screen, sends exactly its code once and lights exactly its lamp; the
# keyboard and the hints work as on the screen.
# Usage: buttons.sh CASE
# Cases: every-button space-at-start focus-at-start hint
# Cases: pause-key
# Wine cases: every-button space-at-start hint
# Wine cases: pause-key
# E2E_LIB: the same cases on another platform (tests/win32/wine.sh).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

start_x

STOPS=(BitBtn1 BitBtn2 BitBtn3 BitBtn4 BitBtn5 BitBtn6 BitBtn7 Paro)

# How much of the focus frame's blue a button shows in a screenshot.
focus_frame_pixels() {
    local x y
    # shellcheck disable=SC2046
    read -r x y <<<"$(on_screen "${AT[$2]}")"
    convert "$1" -crop "149x29+$((x - 74))+$((y - 14))" +repage -fx 'b > r + 0.2 ? 1 : 0' -format '%[fx:mean*w*h]' info:
}

case "$1" in
focus-at-start)
    # Before any key: the frame stands on the first button, and on no other.
    start_console_window
    expect_writes 0x00
    # Once the frame is drawn on the first button, the same picture shows it on no other.
    first_has_frame() {
        shot=$(screenshot focus)
        [ "$(focus_frame_pixels "$shot" TraccionDerecha)" -gt 100 ]
    }
    wait_while_running 5 first_has_frame || fail "no focus frame on Traccion Der."
    for other in TraccionIzquierda Adelante SubirBrazo Salir; do
        [ "$(focus_frame_pixels "$shot" "$other")" = 0 ] || fail "a focus frame on $other"
    done
    ;;
every-button)
    start_console_window
    expected=(0x00)
    expect_lamps ""
    # A stop after every motion, each stop button in turn, so every press must move the lamp.
    for i in "${!MOTIONS[@]}"; do
        motion=${MOTIONS[$i]}
        click "$motion"
        expected+=("${CODE[$motion]}")
        expect_writes "${expected[@]}"
        expect_lamps "$motion"
        click "${STOPS[$i]}"
        expected+=(0x00)
        expect_writes "${expected[@]}"
        expect_lamps ""
    done
    ;;
space-at-start)
    start_console_window
    xdotool key --window "$WID" space
    expect_writes 0x00 TraccionDerecha
    expect_lamps TraccionDerecha
    xdotool key --window "$WID" Escape
    xdotool key --window "$WID" Tab Return
    expect_writes 0x00 TraccionDerecha TraccionIzquierda
    expect_lamps TraccionIzquierda
    ;;
pause-key)
    # Pause stops on its press, whatever button has the focus, once however long it is held.
    start_console_window
    click Adelante
    expect_writes 0x00 Adelante
    expect_lamps Adelante
    xdotool keydown --window "$WID" Pause
    expect_writes 0x00 Adelante 0x00
    expect_lamps ""
    # Held past the keyboard's repeat delay: it repeats, and nothing more is written.
    settle 1000
    xdotool keyup --window "$WID" Pause
    expect_writes 0x00 Adelante 0x00
    # The focus on a stop, then on Salir: the key stops there too, and leaves nothing.
    click SubirBrazo
    xdotool key --window "$WID" --delay 50 Tab Tab Tab Tab Pause
    expect_writes 0x00 Adelante 0x00 SubirBrazo 0x00
    xdotool key --window "$WID" --delay 50 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Pause
    expect_writes 0x00 Adelante 0x00 SubirBrazo 0x00 0x00
    [ -n "$(visible_window "$CONSOLE_TITLE")" ] || fail "Pause closed the window"
    ;;
hint)
    start_console_window
    # shellcheck disable=SC2046
    read -r x y <<<"$(on_screen "${AT[Adelante]}")"
    # Pixels of the tooltip colour beside the pointer, counted before as a baseline: the colour
    # may occur on the window too.
    tip_pixels() {
        convert "$1" -crop "160x60+$((x - 40))+$((y + 4))" +repage -fill black +opaque "$TIP_COLOUR" \
            -format '%[fx:mean*w*h]' info:
    }
    before=$(tip_pixels "$(screenshot before-hint)")
    xdotool mousemove "$x" "$y"
    # The tooltip opens beside the pointer in the tooltip colour and stays until it moves.
    found=
    for _ in $(seq 40); do
        sleep 0.1
        tips=$(tip_pixels "$(screenshot hint)")
        if [ $(( ${tips%.*} - ${before%.*} )) -gt 100 ]; then found=1; break; fi
    done
    [ -n "$found" ] || fail "no hint appeared under the pointer"
    [ "$(write_count)" = 1 ] || fail "hovering wrote to the relays"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
