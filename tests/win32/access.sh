#!/usr/bin/env bash
# The Windows console for a screen reader, under Wine: every button's window text (what a
# Windows screen reader reads as its name) names it in the operator's words, the stops as stops
# with their group, and each lamp's text window names its motion and its state.
# Usage: access.sh CASE
source "$(dirname "$0")/wine.sh"

start_x

# The console's windows as list-windows.exe sees them: class, left, top, width, height, text.
windows() {
    wine "$WIN32_BUILD/tests/list-windows.exe" "Control de Grua Excavadora" 2>/dev/null | tr -d '\r'
}
# How many windows of class $1 have the text $2.
count_named() {
    windows | awk -F'\t' -v c="$1" -v t="$2" '$1 == c && $6 == t' | wc -l
}
named_once() { [ "$(count_named "$1" "$2")" = 1 ]; }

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
    click Adelante
    expect_writes 0x00 0x33
    expect_lamps Adelante
    wait_for 5 named_once Static "Piloto avance adelante: ON" || fail "the lamp's name does not say ON"
    [ "$(windows | awk -F'\t' '$1 == "Static" && $6 ~ /: ON$/' | wc -l)" = 1 ] || fail "more than one lamp named ON"
    click BitBtn1
    expect_writes 0x00 0x33 0x00
    wait_for 5 named_once Static "Piloto avance adelante: OFF" || fail "the lamp's name does not say OFF after PARO"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
