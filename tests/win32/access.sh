#!/usr/bin/env bash
# The Windows console for a screen reader, under Wine: every button's window text (what a
# Windows screen reader reads as its name) names it in the operator's words, the stops as stops
# with their group, and each lamp's text window names its motion and its state; and, read as a
# reader reads it from a process of its own, each lamp tells its changes and the box of a failed
# write is an alert that holds its message.
# Usage: access.sh CASE
# Wine cases: accessible-names lamps-are-heard failed-write-is-read last-box-tells-its-news
# Wine cases: focus-ring dpi-144
source "$(dirname "$0")/wine.sh"

start_x 1400x900

# The console's windows as list-windows.exe sees them: class, left, top, width, height, text.
windows() {
    wine "$WIN32_BUILD/tests/list-windows.exe" "Control de Grua Excavadora" 2>/dev/null | tr -d '\r'
}
# How many windows of class $1 have the text $2.
count_named() {
    windows | awk -F'\t' -v c="$1" -v t="$2" '$1 == c && $6 == t' | wc -l
}
named_once() { [ "$(count_named "$1" "$2")" = 1 ]; }

# What a screen reader reads, through Active Accessibility from a process of its own
# (read-accessible.exe), no longer than 20 s: a console that does not answer is a failure, not a
# wait until the test's time is up. The client area of the console's window of class $1 and all
# inside it, one line each: depth, role, state, name, description.
accessible() {
    timeout 20 wine "$WIN32_BUILD/tests/read-accessible.exe" tree "$1" 2>/dev/null
}
# The client area of each window inside the console's window, as a reader meets it from an
# event of that window: class, role, state, name, description. (Wine's own objects for the windows
# inside know no role of their own nor their children, so a walk from the top finds no lamp.)
readable_windows() {
    timeout 20 wine "$WIN32_BUILD/tests/read-accessible.exe" windows ControlGruaForm 2>/dev/null
}
TITLE="Control de Grua Excavadora"
ROLE_SYSTEM_ALERT=8
STATE_SYSTEM_INVISIBLE=0x8000
# Hears the console's alerts and name changes from here on, into $EVENTS: "alert" or "name", role,
# name. The listener ends with the console's window.
EVENTS=$WORK/events
listen() {
    setsid wine "$WIN32_BUILD/tests/read-accessible.exe" events ControlGruaForm >"$EVENTS" 2>"$WORK/listen.err" &
    STARTED+=($!)
    wait_while_running 10 grep -q '^listening$' "$EVENTS" || fail "the listener did not start: $(cat "$WORK/listen.err")"
}
heard() { # kind name
    awk -F'\t' -v k="$1" -v n="$2" '$1 == k && $3 == n { found = 1 } END { exit !found }' "$EVENTS"
}

case "$1" in
accessible-names)
    start_console_window
    for stop in "Paro, tracción" "Paro, pistón neumático"; do
        [ "$(count_named Button "$stop")" = 4 ] || fail "not four stops named «$stop»: $(windows)"
    done
    for motion in "Tracción derecha" "Tracción izquierda" "Avance adelante" "Avance atrás" \
                  "Subir brazo" "Bajar brazo" "Abrir garra" "Cerrar garra" "Salir"; do
        named_once Button "$motion" || fail "no button named «$motion»: $(windows)"
    done
    [ -z "$(windows | awk -F'\t' '$1 == "Button" && $6 == ""')" ] || fail "a button without a name"
    named_once Static "Piloto avance adelante: OFF" || fail "the lamp of Adelante is not named: $(windows)"
    # The text of the lamp of Traccion Der. as the screen shows it.
    lamp_text() {
        local left top width height
        read -r left top width height <<<"${LAMP_TEXT[TraccionDerecha]}"
        # shellcheck disable=SC2046
        convert "$(screenshot "$1")" -crop "${width}x${height}+$(on_screen "$left $top" | tr ' ' '+')" +repage \
            "$WORK/$1-text.png"
        echo "$WORK/$1-text.png"
    }
    before=$(lamp_text before)
    click Adelante
    expect_writes 0x00 Adelante
    expect_lamps Adelante
    wait_for 5 named_once Static "Piloto avance adelante: ON" || fail "the lamp's name does not say ON"
    [ "$(windows | awk -F'\t' '$1 == "Static" && $6 ~ /: ON$/' | wc -l)" = 1 ] || fail "more than one lamp named ON"
    # Its name changed with the others, and the screen still shows its "OFF", not its name.
    [ "$(compare -metric AE "$before" "$(lamp_text after)" null: 2>&1)" = 0 ] || fail "a dark lamp's text changed on the screen"
    click BitBtn1
    expect_writes 0x00 Adelante 0x00
    wait_for 5 named_once Static "Piloto avance adelante: OFF" || fail "the lamp's name does not say OFF after PARO"
    ;;
dpi-144)
    # The manifest says the console scales itself, and at 144 pixels per inch (150 %) it does:
    # the window and each control 1.5 times the size and position they have at 96, sharp.
    grep -qaF '<dpiAware>true</dpiAware>' "$WIN32_BUILD/control-grua.exe" || fail "the manifest does not declare DPI awareness"
    start_console_window
    windows >"$WORK/at-96"
    "$XCLOSE" "$WID"
    expect_exit 0
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    : >"$BOARD_LOG"
    # Mapped, and built whole: its lamps are no longer where the layout's pixels put them.
    start_console_window_mapped
    all_built() { [ "$(windows | wc -l)" = "$(wc -l <"$WORK/at-96")" ]; }
    wait_for 10 all_built || true
    windows >"$WORK/at-144"
    [ "$(wc -l <"$WORK/at-96")" -gt 30 ] && [ "$(wc -l <"$WORK/at-96")" = "$(wc -l <"$WORK/at-144")" ] ||
        fail "not the same windows at 96 and 144: $(wc -l <"$WORK/at-96") and $(wc -l <"$WORK/at-144")"
    # Each number 1.5 times, give or take the rounding of one pixel; the top-level window's size
    # too (its frame is Wine's, of a fixed size, on top of the client area).
    wrong=$(paste "$WORK/at-96" "$WORK/at-144" | awk -F'\t' '
        { for (i = 2; i <= 5; i++) { want = $i * 1.5; got = $(i + 6);
              if (got < want - 1 || got > want + 1) print NR ": " $1 " " $6 " field " i ": " $i " at 96, " got " at 144" } }')
    [ -z "$wrong" ] || fail "not scaled by 1.5: $wrong"
    # And it still works there: the lamp beside its button lights.
    click Adelante 3 2
    expect_writes 0x00 Adelante
    ;;
lamps-are-heard)
    # Each lamp as a reader reads it, from a process of its own: its text window named for its
    # motion and its state, its circle hidden; a press tells the change of each lamp that
    # changed, and of no other, and tells it again in one alert that a reader speaks wherever the
    # focus is: an object of the alert role named by the changes.
    start_console_window
    readable=$(readable_windows)
    [ "$(awk -F'\t' '$1 == "Static" && $4 ~ /^Piloto .+: OFF$/' <<<"$readable" | wc -l)" = 8 ] ||
        fail "not eight dark lamps: $readable"
    [ "$(awk -F'\t' '$1 == "ControlGruaShape"' <<<"$readable" | wc -l)" = 8 ] || fail "not eight circles: $readable"
    while IFS=$'\t' read -r class _ state name _; do
        [ "$class" = ControlGruaShape ] || continue
        (( 0x$state & STATE_SYSTEM_INVISIBLE )) && [ -z "$name" ] || fail "a circle is not hidden: state $state, «$name»"
    done <<<"$readable"
    # Nothing was told at start-up: the window that tells is made with the first message.
    ! grep -q '^ControlGruaAnnouncement' <<<"$readable" || fail "something was told at start-up: $readable"
    listen
    # The alerts heard, one line each: role, name.
    alerts() { awk -F'\t' '$1 == "alert" { print $2 "\t" $3 }' "$EVENTS"; }
    alerted() { [ "$(alerts)" = "$(printf "$ROLE_SYSTEM_ALERT\t%s\n" "$@")" ]; }
    click Adelante
    expect_writes 0x00 Adelante
    wait_while_running 5 heard name "Piloto avance adelante: ON" || fail "no change heard when Adelante started: $(cat "$EVENTS")"
    [ "$(readable_windows | awk -F'\t' '$1 == "Static" && $4 ~ /: ON$/ { print $4 }')" = "Piloto avance adelante: ON" ] ||
        fail "not the lamp of Adelante alone reads ON: $(readable_windows)"
    wait_while_running 5 alerted "Piloto avance adelante: ON" || fail "Adelante's change was not told as one alert: $(alerts)"
    click Atras
    expect_writes 0x00 Adelante Atras
    wait_while_running 5 alerted "Piloto avance adelante: ON" "Piloto avance atrás: ON. Piloto avance adelante: OFF" ||
        fail "Atras's changes were not told as one alert: $(alerts)"
    click BitBtn1
    expect_writes 0x00 Adelante Atras 0x00
    wait_while_running 5 heard name "Piloto avance atrás: OFF" || fail "no change heard after PARO: $(cat "$EVENTS")"
    wait_while_running 5 alerted "Piloto avance adelante: ON" "Piloto avance atrás: ON. Piloto avance adelante: OFF" \
        "Piloto avance atrás: OFF" || fail "the stop's change was not told as one alert: $(alerts)"
    # The events come in the order told: by now every one of the presses has come. (Windows
    # itself may tell a window text's change once more.)
    told=$(awk -F'\t' '$1 == "name" && $3 ~ /^Piloto / { print $3 }' "$EVENTS" | sort | uniq)
    [ "$told" = $'Piloto avance adelante: OFF\nPiloto avance adelante: ON\nPiloto avance atrás: OFF\nPiloto avance atrás: ON' ] ||
        fail "not the changes of the lamps of Adelante and Atras alone: $(cat "$EVENTS")"
    # One window tells every message, made once.
    [ "$(readable_windows | awk -F'\t' '$1 == "ControlGruaAnnouncement"' | wc -l)" = 1 ] ||
        fail "not one window that tells: $(readable_windows)"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
failed-write-is-read)
    # The box of a failed write, as a reader meets it: an alert is told as it opens, and it is
    # an alert named by its title, whose description is the message.
    start_console_window --deaf
    listen
    click Adelante
    expect_writes 0x00 Adelante
    wait_box >/dev/null
    wait_while_running 5 heard alert "$TITLE" || fail "no alert heard: $(cat "$EVENTS")"
    IFS=$'\t' read -r _ role _ name description <<<"$(accessible ControlGruaErrorBox | head -n1)"
    [ "$role" = "$ROLE_SYSTEM_ALERT" ] || fail "the box's role is $role, not an alert"
    [ "$name" = "$TITLE" ] || fail "the box is named «$name»"
    case "$description" in
    "No se ha puesto en marcha el avance hacia adelante"*"pulse la parada de emergencia"*) ;;
    *) fail "the box's description is not its message: «$description»" ;;
    esac
    grep -qP "^alert\t$ROLE_SYSTEM_ALERT\t" "$EVENTS" || fail "the alert told is not the box: $(cat "$EVENTS")"
    # The write failed: the lamp still reads OFF.
    [ "$(readable_windows | awk -F'\t' '$4 == "Piloto avance adelante: OFF"' | wc -l)" = 1 ] ||
        fail "the lamp of Adelante does not read OFF after the failed write"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
last-box-tells-its-news)
    # The all-off at close does not reach the port with forward travel running: the last box
    # is an alert that says the console ends; a stop that goes through while it is open is news
    # in the same box, told as an alert again, whose description now says what the port holds.
    start_console_window --deaf-at 3
    click Adelante
    expect_writes 0x00 Adelante
    listen
    "$XCLOSE" "$WID"
    box=$(wait_box)
    expect_writes 0x00 Adelante 0x00
    wait_while_running 5 heard alert "$TITLE" || fail "no alert heard: $(cat "$EVENTS")"
    box_description() { accessible ControlGruaErrorBox | head -n1 | cut -f5; }
    case "$(box_description)" in
    "La consola termina ahora. No se han podido apagar los relés"*) ;;
    *) fail "the last box's description is not its message: «$(box_description)»" ;;
    esac
    click BitBtn1
    expect_writes 0x00 Adelante 0x00 0x00
    alerts() { [ "$(grep -c "^alert"$'\t'"$ROLE_SYSTEM_ALERT"$'\t' "$EVENTS")" = "$1" ]; }
    wait_while_running 5 alerts 2 || fail "the stop's news was not told as an alert: $(cat "$EVENTS")"
    case "$(box_description)" in
    "El PARO ha llegado al puerto: ahora tiene 0x00"*) ;;
    *) fail "the box's description does not say what the stop wrote: «$(box_description)»" ;;
    esac
    # Closed by its own close button: the window keeps the keyboard, and Return would press the
    # stop that has it.
    "$XCLOSE" "$box"
    expect_exit 1
    # The lamp's change was not told on top of the box's news, which a reader would cut short.
    ! grep -qP "^alert\t$ROLE_SYSTEM_ALERT\tPiloto " "$EVENTS" || fail "a lamp's alert came over the box's news: $(cat "$EVENTS")"
    ;;
focus-ring)
    # The focus ring on Traccion Der.: two solid rows 3 and 4 inside the button's top edge, right
    # of the caption, in the text colour, with the face light above and below them.
    start_console_window
    shot=$(screenshot ring)
    brightness() { # client x y
        # shellcheck disable=SC2046
        convert "$shot" -crop "1x1+$(on_screen "$1 $2" | tr ' ' '+')" +repage -colorspace gray -format '%[fx:int(100*mean)]' info:
    }
    read -r left top width _ <<<"${BOX[TraccionDerecha]}"
    for x in $((left + width - 39)) $((left + width - 29)) $((left + width - 19)); do
        for y in $((top + 3)) $((top + 4)); do
            [ "$(brightness $x $y)" -le 20 ] || fail "no focus ring at $x,$y: brightness $(brightness $x $y)"
        done
        [ "$(brightness $x $((top + 6)))" -ge 60 ] && [ "$(brightness $x $((top + 2)))" -ge 60 ] ||
            fail "the face beside the ring is not light at $x"
    done
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
