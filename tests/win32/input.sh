#!/usr/bin/env bash
# The Windows console's keyboard and mouse under Wine: Tab follows the tab orders of the layout
# across the group boxes and Salir (not the order of creation), Enter acts on the focused button,
# Esc on none; the focus shows from the start; a stop acts when Space goes down; a double click
# is two clicks; the hand cursor shows over the buttons only.
# Usage: input.sh CASE
# Wine cases: tab-order focus-at-start stop-on-space-press double-click hand-cursor client-offset
# Wine cases: enter-held
source "$(dirname "$0")/wine.sh"

start_x

case "$1" in
tab-order)
    start_console_window
    # From TraccionDerecha: its box's three other motions, its tall stop, BitBtn3, BitBtn4, Paro,
    # then Salir, then SubirBrazo in the other box.
    xdotool key --window "$WID" --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
    expect_writes 0x00 SubirBrazo
    # Back over Salir to the last stop of the first box.
    xdotool key --window "$WID" --delay 50 shift+Tab shift+Tab Escape Return
    expect_writes 0x00 SubirBrazo 0x00
    [ -n "$(visible_window "$CONSOLE_TITLE")" ] || fail "Esc or a stop closed the window"
    ;;
focus-at-start)
    # The focus frame, dotted 4 pixels inside the button, on its top line right of the caption
    # (a strip of 4 rows that holds it wherever the frame's pixel rounding puts it): on
    # TraccionDerecha from the start, on TraccionIzquierda after one Tab.
    start_console_window
    # Whether one screenshot shows the frame on $1 and none on $2.
    frame_on() {
        local shot
        shot=$(screenshot "focus-$1")
        FRAME_SEEN="$(frame_pixels "$shot" "$1") $(frame_pixels "$shot" "$2")"
        local on off
        read -r on off <<<"$FRAME_SEEN"
        [ "$on" -ge 5 ] && [ "$off" = 0 ]
    }
    frame_pixels() { # screenshot, button
        local x y dark
        read -r x y <<<"$(on_screen "${AT[$2]}")"
        dark=$(convert "$1" -crop "20x4+$((x + 44))+$((y - 9))" +repage -threshold 30% \
               -negate -format '%[fx:mean*w*h]' info:)
        echo "${dark%.*}"
    }
    wait_while_running 5 frame_on TraccionDerecha TraccionIzquierda ||
        fail "the frame is not on TraccionDerecha alone at start (dark pixels on it and on TraccionIzquierda: $FRAME_SEEN)"
    xdotool key --window "$WID" Tab
    wait_while_running 5 frame_on TraccionIzquierda TraccionDerecha ||
        fail "the frame did not move to TraccionIzquierda alone after Tab (dark pixels on it and on TraccionDerecha: $FRAME_SEEN)"
    expect_writes 0x00
    ;;
stop-on-space-press)
    start_console_window
    click Adelante
    expect_writes 0x00 Adelante
    # From Adelante over Atras to the tall stop: held down, it has stopped already.
    xdotool key --window "$WID" --delay 50 Tab Tab
    xdotool keydown --window "$WID" space
    expect_writes 0x00 Adelante 0x00
    xdotool keyup --window "$WID" space
    expect_writes 0x00 Adelante 0x00
    ;;
enter-held)
    # Enter held for a second on the focused button clicks it once, as Space does: the
    # keyboard's repeats are no presses.
    start_console_window
    xdotool keydown --window "$WID" Return
    expect_writes 0x00 TraccionDerecha
    # Held past the keyboard's repeat delay: it repeats, and nothing more is written.
    settle 1000
    xdotool keyup --window "$WID" Return
    expect_writes 0x00 TraccionDerecha
    xdotool key --window "$WID" Return
    expect_writes 0x00 TraccionDerecha TraccionDerecha
    ;;
double-click)
    start_console_window
    point_at Atras
    xdotool click --repeat 2 --delay 80 1
    expect_writes 0x00 Atras Atras
    ;;
hand-cursor)
    # The hand over every kind of button, the arrow beside them and over a lamp's text.
    start_console_window
    cursor_at() { # client x y
        xdotool mousemove --window "$WID" $(($1 + CLIENT_X)) $(($2 + CLIENT_Y)) sleep 0.2
        "$XCURSOR"
    }
    arrow=$(cursor_at 360 20)
    for button in Adelante Paro BitBtn1 Salir; do
        read -r x y <<<"${AT[$button]}"
        [ "$(cursor_at "$x" "$y")" != "$arrow" ] || fail "no hand cursor over $button"
    done
    read -r x y <<<"${AT[Adelante]}"
    hand=$(cursor_at "$x" "$y")
    read -r left top width height <<<"${LAMP_TEXT[Adelante]}"
    label=$(cursor_at $((left + width / 2)) $((top + height / 2))) # the text beside the lamp of Adelante
    [ "$label" = "$arrow" ] || fail "the hand over a lamp's text"
    [ "$(cursor_at 360 20)" = "$arrow" ] || fail "the hand stays off the buttons"
    [ "$hand" != "$arrow" ] || fail "no hand cursor"
    ;;
client-offset)
    # Where the harness takes the client area to start inside Wine's frame: the first button's
    # light top-left edge stands at client (84, 68) (its group box at 25, 39, the button at 59, 29
    # inside it), and the pixels just left of it and above it are the form's.
    start_console_window
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y)=')"
    shot=$(screenshot offset)
    corner=$(pixel "$shot" $((X + CLIENT_X + 84)) $((Y + CLIENT_Y + 68)))
    left=$(pixel "$shot" $((X + CLIENT_X + 83)) $((Y + CLIENT_Y + 68)))
    above=$(pixel "$shot" $((X + CLIENT_X + 84)) $((Y + CLIENT_Y + 67)))
    [ "$corner" = '#FFFFFF' ] && [ "$left" != '#FFFFFF' ] && [ "$above" != '#FFFFFF' ] ||
        fail "the client area does not start at ($CLIENT_X, $CLIENT_Y) of the window: corner $corner, left of it $left, above it $above"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
