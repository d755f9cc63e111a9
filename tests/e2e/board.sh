#!/usr/bin/env bash
# The simulated board's own window beside the real console: it follows every write at once,
# names the command on the port, and says how the console ended. Also the README's run command.
# Usage: board.sh CASE
# Cases: on-a-small-screen follows-every-write salir-and-refusal closing-the-board-ends-the-console
# Cases: run-command
source "$(dirname "$0")/lib.sh"


# Finds the middle of each relay's lamp once, from a screenshot in which all eight are off: the
# row of the board's window with the most lamp grey (#ABABAB), split into its eight runs.
locate_relays() {
    local shot=$1
    eval "$(xdotool getwindowgeometry --shell "$BOARD" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    read -r -a RELAY_MID < <(convert "$shot" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -depth 8 txt:- |
        awk -F'[,: ]+' -v ox="$X" -v oy="$Y" '/#ABABAB/ {n[$2]++; xs[$2] = xs[$2] " " $1}
            END {
                best = -1
                for (y in n) if (n[y] > best) { best = n[y]; row = y }
                count = split(xs[row], x, " ")
                start = x[1]; previous = x[1]; out = ""
                for (i = 2; i <= count + 1; i++) {
                    if (i > count || x[i] != previous + 1) {
                        out = out " " (ox + int((start + previous) / 2)) "," (oy + row)
                        if (i <= count) start = x[i]
                    }
                    if (i <= count) previous = x[i]
                }
                print out
            }')
    [ "${#RELAY_MID[@]}" = 8 ] || fail "found ${#RELAY_MID[@]} relay lamps on the board, not 8"
}

relay_lamp_colour() {
    local xy=${RELAY_MID[$(($2 - 1))]}
    pixel "$1" "${xy%,*}" "${xy#*,}"
}

expect_relays() {
    local expected=$1 shot n colour want
    shot=$(screenshot "relays-$expected")
    for n in 1 2 3 4 5 6 7 8; do
        colour=$(relay_lamp_colour "$shot" "$n")
        want="#ABABAB"
        [[ " $expected " == *" RL$n "* ]] && want="#FF0000"
        [ "$colour" = "$want" ] || fail "RL$n shows $colour, expected $want for [$expected]"
    done
}

board_says() {
    xdotool getwindowname "$BOARD" | grep -qF -- "$1"
}

expect_board_says() {
    wait_for 5 board_says "$1" ||
        fail "the board's window says «$(xdotool getwindowname "$BOARD")», not «$1»"
}

start_board() {
    start_console --window "$@"
    BOARD=$(wait_window "$BOARD_TITLE")
}

case "$1" in
on-a-small-screen)
    # 1024x768 without a window manager: the board stands wholly on the screen, clear of the console.
    start_x 1024x768
    start_board
    WID=$(wait_window "$CONSOLE_TITLE")
    expect_writes 0x00
    expect_board_clear_of "$BOARD" "$WID" 1024 768 "the console"
    locate_relays "$(screenshot small)"
    click Adelante
    expect_relays "RL1 RL2 RL5 RL6"
    "$XCLOSE" "$WID"
    expect_board_says "La consola ha terminado con el estado 0."
    "$XCLOSE" "$BOARD"
    expect_exit 0
    ;;
follows-every-write)
    start_x 1400x800
    start_board
    WID=$(wait_window "$CONSOLE_TITLE")
    expect_writes 0x00
    locate_relays "$(screenshot located)"
    expect_relays ""
    click Adelante
    expect_relays "RL1 RL2 RL5 RL6"
    click AbreGarra
    expect_relays "RL3 RL4 RL8"
    click BitBtn7
    expect_relays ""
    "$XCLOSE" "$WID"
    expect_board_says "La consola ha terminado con el estado 0."
    [ -n "$(visible_window "$BOARD_TITLE")" ] || fail "the board's window closed with the console"
    "$XCLOSE" "$BOARD"
    expect_exit 0
    expect_writes 0x00 Adelante AbreGarra 0x00 0x00
    ;;
salir-and-refusal)
    start_x 1400x800
    start_board
    WID=$(wait_window "$CONSOLE_TITLE")
    click Salir
    expect_board_says "La consola ha terminado con el estado 0."
    "$XCLOSE" "$BOARD"
    expect_exit 0
    start_board --fault claim-refused
    dismiss_box
    expect_board_says "La consola ha terminado con el estado 1."
    "$XCLOSE" "$BOARD"
    expect_exit 1
    ;;
closing-the-board-ends-the-console)
    start_x 1400x800
    start_board
    WID=$(wait_window "$CONSOLE_TITLE")
    click SubirBrazo
    expect_writes 0x00 SubirBrazo
    "$XCLOSE" "$BOARD"
    # The board asks the console to end as a terminal would: it closes as the operator would
    # close it, relays off first.
    expect_exit 0
    expect_writes 0x00 SubirBrazo 0x00
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the console outlived its board"
    ;;
run-command)
    # The README's run command, on the simulated board: never on a real port from a test.
    start_x 1400x800
    BUILD_DIR=$BUILD_DIR setpriv --pdeathsig TERM "$SOURCE_DIR/scripts/run.sh" --simulated >"$WORK/run.out" 2>&1 &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
    BOARD=$(wait_window "$BOARD_TITLE" 60)
    WID=$(wait_window "$CONSOLE_TITLE" 10)
    grep -qF "no se conmuta nada real" "$WORK/run.out" || fail "the terminal was not told: $(cat "$WORK/run.out")"
    grep -qF "Compilando la consola en $BUILD_DIR/" "$WORK/run.out" || fail "the build was not announced: $(cat "$WORK/run.out")"
    if ! grep -qs '^888' /proc/sys/dev/parport/parport*/base-addr; then
        grep -qF "No se ha encontrado ningún puerto paralelo en 0x378" "$WORK/run.out" ||
            fail "the terminal was not told that no port was found"
    fi
    "$XCLOSE" "$WID"
    expect_board_says "La consola ha terminado con el estado 0."
    "$XCLOSE" "$BOARD"
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
