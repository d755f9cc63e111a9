#!/usr/bin/env bash
# The wiring check, control-grua-prueba, on the simulated board: walked through as a technician
# would, answering for each line the relay that the board pulls in, it gives the summary of the
# wiring; no write ever has more than one bit set; its stop acts on press; every ending leaves
# the relays off; and the check and the console never hold the port together.
# Usage: wiring.sh CASE
# Cases: correct crossed-pair crossed-across-the-pairs dead-line wrong-relay back-repeat-stop
# Cases: salir-while-a-line-is-on TERM-while-a-line-is-on INT-while-a-line-is-on
# Cases: HUP-while-a-line-is-on QUIT-while-a-line-is-on SEGV-while-a-line-is-on
# Cases: ABRT-while-a-line-is-on display-lost-while-a-line-is-on suspend-while-a-line-is-on
# Cases: KILL-while-a-line-is-on console-refused-while-the-check-runs
# Cases: check-refused-while-the-console-runs
# Cases: keyboard-walk cable-out-and-several board-clear-of-the-check pause-while-a-line-is-on frozen-display-while-a-line-is-on
# Cases: fits-800x600 fits-scaled-200-on-2560x1440
# Wine cases: correct crossed-pair dead-line wrong-relay back-repeat-stop salir-while-a-line-is-on
# Wine cases: console-refused-while-the-check-runs check-refused-while-the-console-runs
# Wine cases: end-session-while-a-line-is-on crash-while-a-line-is-on
# Wine cases: keyboard-walk cable-out-and-several pause-while-a-line-is-on fits-800x600
# E2E_LIB: the same cases on another platform (tests/win32/wine.sh); there the technician's
# answers follow the wiring that the case names, as no board draws it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

: "${CHECK:?}"
CHECK_TITLE='^Prueba de cableado$'
# A message box bears the caption of its program's window: the console's or the check's.
BOX_TITLE='^(Control de Grua Excavadora|Prueba de cableado)$'
CHECK_OUT=$WORK/check.out
ON_WINE=
[ "$RELAYSIM" = none ] && ON_WINE=1

# The board's placement is checked on a common small screen, the check's own fit on the smallest
# and on a doubled one; every other case has room to spare.
case "${1#wiring-}" in
board-clear-of-the-check) start_x 1024x768 ;;
fits-800x600) start_x 800x600 ;;
fits-scaled-200-on-2560x1440) start_x 2560x1440 ;;
*) start_x 1400x900 ;;
esac

# The technician's home, where the record goes: its documents folder on Linux (no XDG folder
# there), the prefix's Documents under Wine.
export HOME=$WORK/home
mkdir -p "$HOME"

# Client coordinates of the middle of each control of the check's window.
declare -A AT=(
    [Activar]="67 132" [Repetir]="163 132" [Anterior]="259 132" [SinCable]="365 132" [Reiniciar]="589 132"
    [RL1]="47 164" [RL2]="101 164" [RL3]="155 164" [RL4]="209 164" [RL5]="263 164" [RL6]="317 164"
    [RL7]="371 164" [RL8]="425 164" [Ninguno]="483 164" [Varios]="542 164" [Confirmar]="608 164"
    [Apagar]="715 117" [Copiar]="635 470" [Salir]="728 470"
)

# The relay each line reaches, "RLn" or "Ninguno", as the case's wiring has it: D0 RL1 ... D7 RL8
# but for the changes in $WIRING ("D2:RL4,D3:RL3,D5:none").
declare -A REACHES
set_wiring() {
    WIRING=$1
    local line change
    for line in 0 1 2 3 4 5 6 7; do REACHES[D$line]=RL$((line + 1)); done
    IFS=, read -ra changes <<<"$WIRING"
    for change in "${changes[@]}"; do
        [ -n "$change" ] || continue
        REACHES[${change%%:*}]=${change#*:}
        [ "${REACHES[${change%%:*}]}" = none ] && REACHES[${change%%:*}]=Ninguno
    done
    return 0
}

# Starts the check on the board, with the case's wiring as the board's fault.
start_check() {
    if [ -n "$ON_WINE" ]; then
        cp "$CHECK" "$APP/"
        cp "$WIN32_BUILD/tests/standin/inpout32.dll" "$APP/"
        INPOUT_STANDIN_LOG=$BOARD_LOG INPOUT_STANDIN_CRASH_AT=${CRASH_AT:-} setpriv --pdeathsig TERM --bounding-set -sys_rawio --inh-caps -sys_rawio \
            wine "$APP/$(basename "$CHECK")" >"$CHECK_OUT" 2>"$CONSOLE_ERR" &
    else
        local faults=()
        [ -n "${WIRING:-}" ] && faults=(--fault "wiring=$WIRING")
        setpriv --pdeathsig TERM "$RELAYSIM" --log "$BOARD_LOG" "${faults[@]}" "$@" -- "$CHECK" \
            >"$CHECK_OUT" 2>"$CONSOLE_ERR" &
    fi
    SIM_PID=$!
    STARTED+=("$SIM_PID")
    WID=$(wait_window "$CHECK_TITLE")
    wait_for 5 has_focus "$WID" || true
    expect_writes 0x00
}

last_write() {
    grep '^write ' "$BOARD_LOG" | tail -n1
}

# Asked afresh on each try of wait_for.
line_is_off() {
    [ "$(last_write | awk '{print $3}')" = 0x00 ]
}

# Every write of the whole log energises one data line at most.
one_bit_at_most() {
    local byte
    for byte in $(grep '^write ' "$BOARD_LOG" | awk '{print $3}'); do
        (( (byte & (byte - 1)) == 0 )) || fail "a write set more than one bit: $byte"
    done
    return 0
}

# Walks the eight lines, answering what the wiring reaches; each step's line alone goes on,
# and off again before the next.
walk() {
    local line expected=(0x00) answer
    for line in 0 1 2 3 4 5 6 7; do
        click Activar
        expected+=("$(printf '0x%02X' $((1 << line)))")
        expect_writes "${expected[@]}"
        answer=${REACHES[D$line]}
        if [ -z "$ON_WINE" ] && [ -n "${WIRING:-}" ]; then
            # The board itself says which relay pulled in.
            local pulled
            pulled=$(last_write | sed -n 's/.* relays //p')
            [ "$pulled" = "${answer/Ninguno/none}" ] || fail "the board pulled in [$pulled] for D$line, not $answer"
        fi
        click "$answer"
        expected+=(0x00)
        expect_writes "${expected[@]}"
    done
}

# The summary, as the window and standard output give it, says each of the arguments; the
# record file says the same, and its first line is the verdict.
expect_summary() {
    local fragment
    wait_for 5 grep -q 'Mapa del cableado' "$CHECK_OUT" || fail "no summary came: $(cat "$CHECK_OUT")"
    for fragment in "$@"; do
        grep -qF -- "$fragment" "$CHECK_OUT" || fail "the summary does not say «$fragment»: $(cat "$CHECK_OUT")"
    done
    record=$(record_file)
    [ -n "$record" ] || fail "no record file: $(ls -la "$(documents)") $(cat "$CHECK_OUT")"
    local first
    first=$(head -n1 "$record" | tr -d '\r' | sed 's/^\xEF\xBB\xBF//')
    [ "$first" = "$(head -n1 "$CHECK_OUT" | tr -d '\r')" ] || fail "the record does not lead with the verdict: [$first]"
    for fragment in "$@" "Técnico: " "Puerto: 0x378" "Respuestas:"; do
        grep -qF -- "$fragment" "$record" || fail "the record does not say «$fragment»: $(cat "$record")"
    done
}

# The folder the record goes to, and the record of the walk.
documents() {
    if [ -n "$ON_WINE" ]; then
        echo "$WINEPREFIX/drive_c/users/$(id -un)/Documents"
    else
        echo "$HOME"
    fi
}
record_file() {
    find -L "$(documents)" -maxdepth 1 -name 'prueba-de-cableado-[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9].txt' | head -n1
}

finish() {
    "$XCLOSE" "$WID"
    if [ -n "${BOARD:-}" ]; then
        # The board's window stays to say how the check ended, until it is closed.
        wait_for 10 grep -q '^exit 0$' "$BOARD_LOG" || fail "the check did not end"
        "$XCLOSE" "$BOARD"
    fi
    expect_exit 0
    [ "$(writes | awk '{print $NF}')" = 0x00 ] || fail "the check ended with [$(writes)] on the port"
    one_bit_at_most
}

# Under Wine the cases are named wiring-CASE among the others.
CASE=${1#wiring-}
case "$CASE" in
correct)
    set_wiring ""
    start_check
    walk
    expect_summary "Cableado correcto" "D7 (patilla 9): RL8, correcto"
    [ "$(head -n1 "$CHECK_OUT" | tr -d '\r')" = "Cableado correcto" ] || fail "the verdict is not first: $(head -n1 "$CHECK_OUT")"
    grep -q 'debería' "$CHECK_OUT" && fail "a fault in a correct wiring: $(cat "$CHECK_OUT")"
    finish
    ;;
crossed-pair)
    set_wiring "D2:RL4,D3:RL3"
    if [ -n "$ON_WINE" ]; then
        start_check
    else
        # The board's window shows the miswiring while the check runs.
        start_check --window
        BOARD=$(wait_window "$BOARD_TITLE")
    fi
    walk
    expect_summary "Cableado incorrecto: 1 fallo" "D2 (patilla 4) activa RL4 y D3 (patilla 5) activa RL3: están cruzados" \
        "Cada botón de la consola activaría los relés de su movimiento"
    grep -q 'Cableado correcto' "$CHECK_OUT" && fail "a crossed pair called correct"
    finish
    ;;
crossed-across-the-pairs)
    # D1 and D2 swapped put both direction pairs on together for every motion of pair A or B.
    set_wiring "D1:RL3,D2:RL2"
    start_check
    walk
    expect_summary "Cableado incorrecto: 1 fallo" "No dé potencia a la máquina hasta corregir el cableado" \
        "D1 (patilla 3) activa RL3 y D2 (patilla 4) activa RL2: están cruzados" \
        "Avance Adel.: los dos pares de sentido a la vez: peligro (activaría RL1, RL3, RL5 y RL6)"
    [ "$(sed -n 2p "$CHECK_OUT" | tr -d '\r')" = "No dé potencia a la máquina hasta corregir el cableado: alguna orden pondría los dos pares de sentido a la vez." ] ||
        fail "the danger line is not second: $(sed -n 2p "$CHECK_OUT")"
    finish
    ;;
dead-line)
    set_wiring "D5:none"
    start_check
    walk
    expect_summary "D5 (patilla 7) no activa ningún relé: debería activar RL6" \
        "Traccion Der.: la tracción no se movería (activaría RL1 y RL2)" \
        "Avance Adel.: la tracción giraría a la izquierda (activaría RL1, RL2 y RL5)"
    finish
    ;;
wrong-relay)
    set_wiring "D4:RL7"
    start_check
    walk
    expect_summary "D4 (patilla 6) activa RL7 en vez de RL5" "RL7 lo activan D4 (patilla 6) y D6 (patilla 8)" \
        "Ninguna línea activa RL5"
    finish
    ;;
pause-while-a-line-is-on)
    # Pause switches the line off on its press wherever the focus is, and the walk starts again.
    set_wiring ""
    start_check
    click Activar
    expect_writes 0x00 0x01
    xdotool key --window "$WID" Pause
    expect_writes 0x00 0x01 0x00
    click Activar
    expect_writes 0x00 0x01 0x00 0x01
    finish
    ;;
back-repeat-stop)
    set_wiring ""
    start_check
    click Activar
    expect_writes 0x00 0x01
    click RL1
    click Activar
    expect_writes 0x00 0x01 0x00 0x02
    # Repeat: the line goes off and the step starts again.
    click Repetir
    click Activar
    expect_writes 0x00 0x01 0x00 0x02 0x00 0x02
    # The stop acts on press: held down, it has already written 0, and sliding off undoes nothing.
    point_at Apagar
    xdotool mousedown 1
    expect_writes 0x00 0x01 0x00 0x02 0x00 0x02 0x00
    read -r x y <<<"${AT[Apagar]}"
    pointer_to $((x + CLIENT_X - 200)) $((y + CLIENT_Y + 200))
    xdotool mouseup 1
    expect_writes 0x00 0x01 0x00 0x02 0x00 0x02 0x00
    # After the stop the walk goes on where it was: D1 again, not D0.
    click Activar
    expect_writes 0x00 0x01 0x00 0x02 0x00 0x02 0x00 0x02
    # Back: off, and the first step again.
    click Anterior
    click Activar
    expect_writes 0x00 0x01 0x00 0x02 0x00 0x02 0x00 0x02 0x00 0x01
    # Starting again is a button of its own: off, and D0.
    click RL1
    click Reiniciar
    click Activar
    expect_writes 0x00 0x01 0x00 0x02 0x00 0x02 0x00 0x02 0x00 0x01 0x00 0x00 0x01
    finish
    ;;
keyboard-walk)
    # Space alone walks the check: after Activar the focus is on the first answer, and after the
    # answer on Activar again; Tab moves from one answer to the next.
    set_wiring ""
    start_check
    click Activar
    expected=(0x00 0x01)
    expect_writes "${expected[@]}"
    for line in 0 1 2 3 4 5 6 7; do
        (( line == 0 )) || { xdotool key --window "$WID" space; expected+=("$(printf '0x%02X' $((1 << line)))"); expect_writes "${expected[@]}"; }
        for _ in $(seq "$line"); do xdotool key --window "$WID" Tab; done
        xdotool key --window "$WID" space
        expected+=(0x00)
        expect_writes "${expected[@]}"
    done
    expect_summary "Cableado correcto"
    finish
    ;;
cable-out-and-several)
    # A bridged line answered with "Varios", and the cable-out step: both in the summary and the
    # record. The board bridges no line and floats no input: these answers are the technician's.
    set_wiring ""
    start_check
    # Each of its buttons writes 0: the question, and the answer as every answer does.
    click SinCable
    click RL3
    expect_writes 0x00 0x00 0x00
    expected=(0x00 0x00 0x00)
    for line in 0 1 2 3 4 5 6 7; do
        click Activar
        expected+=("$(printf '0x%02X' $((1 << line)))")
        expect_writes "${expected[@]}"
        if (( line == 6 )); then
            click Varios
            click RL7
            click RL8
            click Confirmar
        else
            click "RL$((line + 1))"
        fi
        expected+=(0x00)
        expect_writes "${expected[@]}"
    done
    expect_summary "Cableado incorrecto: 2 fallos" \
        "No dé potencia a la máquina mientras la placa active relés con el cable quitado" \
        "D6 (patilla 8) activa a la vez RL7 y RL8: línea puenteada, debería activar solo RL7" \
        "Con el cable quitado: RL3"
    finish
    ;;
board-clear-of-the-check)
    # On 1024x768 the board's window stands below the check, covering none of it, wholly on the
    # screen; it speaks of the check, not of the console.
    set_wiring ""
    start_check --window
    BOARD=$(wait_window "$BOARD_TITLE")
    expect_board_clear_of "$BOARD" "$WID" 1024 768 "the check"
    "$XCLOSE" "$WID"
    wait_for 10 grep -q '^exit 0$' "$BOARD_LOG" || fail "the check did not end"
    wait_for 5 bash -c 'xdotool getwindowname "$0" | grep -q "La prueba de cableado ha terminado con el estado 0"' "$BOARD" ||
        fail "the board's window says «$(xdotool getwindowname "$BOARD")»"
    "$XCLOSE" "$BOARD"
    expect_exit 0
    ;;
fits-800x600)
    # Wholly on the screen, where the walk and Salir are reached as anywhere.
    set_wiring ""
    start_check
    expect_whole_on_screen "$WID" 800 600 "the check's window"
    click Activar
    expect_writes 0x00 0x01
    click Salir
    expect_exit 0
    expect_writes 0x00 0x01 0x00
    ;;
fits-scaled-200-on-2560x1440)
    # Qt's scaling doubles the window; it stays whole on a screen made for that scale.
    [ -z "$ON_WINE" ] || fail "a case for Qt's own scaling"
    set_wiring ""
    QT_SCALE_FACTOR=2 start_check
    expect_whole_on_screen "$WID" 2560 1440 "the check's window"
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(WIDTH|HEIGHT)=')"
    [ "$WIDTH" -gt 1400 ] || fail "the check's window is ${WIDTH} wide: not scaled"
    "$XCLOSE" "$WID"
    expect_exit 0
    expect_writes 0x00 0x00
    ;;
salir-while-a-line-is-on)
    set_wiring ""
    start_check
    click Activar
    expect_writes 0x00 0x01
    click Salir
    expect_exit 0
    expect_writes 0x00 0x01 0x00
    one_bit_at_most
    ;;
TERM-while-a-line-is-on | INT-while-a-line-is-on | HUP-while-a-line-is-on | QUIT-while-a-line-is-on | \
    SEGV-while-a-line-is-on | ABRT-while-a-line-is-on | display-lost-while-a-line-is-on | \
    suspend-while-a-line-is-on | KILL-while-a-line-is-on)
    # The endings the console answers leave 0 behind, through the same nets. SIGKILL cannot be
    # answered: the kernel releases the port and the latch keeps its byte, as on a real PC.
    [ -z "$ON_WINE" ] || fail "not a Wine case"
    start_check
    click Activar
    expect_writes 0x00 0x01
    child=$(pgrep -P "$SIM_PID" | head -n1)
    [ -n "$child" ] || fail "no check process"
    ending=${CASE%-while-a-line-is-on}
    case "$ending" in
    TERM | INT | HUP | QUIT)
        kill -"$ending" "$child"
        expect_exit 0
        expect_writes 0x00 0x01 0x00
        ;;
    SEGV | ABRT)
        kill -"$ending" "$child"
        expect_exit $((128 + $(kill -l "$ending")))
        expect_writes 0x00 0x01 0x00
        ;;
    display-lost)
        kill -KILL "$(cat "$WORK/xvfb.pid")"
        expect_exit 1
        expect_writes 0x00 0x01 0x00
        ;;
    suspend)
        # Ctrl+Z in its terminal: the line goes off before the check stops.
        kill -TSTP "$child"
        expect_writes 0x00 0x01 0x00
        wait_for 5 is_stopped "$child" || fail "the check did not stop"
        kill -CONT "$child"
        kill -TERM "$child"
        expect_exit 0
        ;;
    KILL)
        kill -KILL "$child"
        expect_exit 137
        grep -q '^signal 9$' "$BOARD_LOG" || fail "the board did not see the kill"
        ;;
    esac
    one_bit_at_most
    ;;
frozen-display-while-a-line-is-on)
    # The X server stops answering with a line on: the watchdog's 0 within 5 s; once the server
    # answers again the step shows its line off and a box says what happened.
    [ -z "$ON_WINE" ] || fail "not a Wine case"
    start_check
    click Activar
    expect_writes 0x00 0x01
    kill -STOP "$(cat "$WORK/xvfb.pid")"
    frozen=$(date +%s.%N)
    wait_for 6 line_is_off || fail "relays got [$(writes)]: no 0x00 while frozen"
    took=$(awk -v a="$frozen" -v b="$(date +%s.%N)" 'BEGIN {printf "%.2f", b - a}')
    awk -v t="$took" 'BEGIN {exit !(t <= 5.0)}' || fail "the 0x00 came $took s after the freeze"
    echo "the 0x00 came within $took s"
    kill -CONT "$(cat "$WORK/xvfb.pid")"
    wait_box >/dev/null
    grep -qE "La pantalla no ha respondido durante|ha estado bloqueada durante" "$CONSOLE_ERR" ||
        fail "no message said what happened"
    "$XCLOSE" "$WID"
    expect_exit 0
    expect_writes 0x00 0x01 0x00 0x00
    one_bit_at_most
    ;;
end-session-while-a-line-is-on | crash-while-a-line-is-on)
    # Windows's endings: log-off or shut-down (as wineboot sends it), and the driver library
    # faulting in the write of a step, after which the crash net writes 0.
    [ -n "$ON_WINE" ] || fail "a Wine case"
    set_wiring ""
    if [ "$CASE" = crash-while-a-line-is-on ]; then
        CRASH_AT=2 start_check
        click Activar
        expect_exit 5 # EXCEPTION_ACCESS_VIOLATION, 0xC0000005, as far as Linux sees it
        expect_writes 0x00 0x01 0x00
    else
        start_check
        click Activar
        expect_writes 0x00 0x01
        setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio wine wineboot --end-session >/dev/null 2>&1 &
        STARTED+=($!)
        expect_exit 0
        expect_writes 0x00 0x01 0x00
    fi
    one_bit_at_most
    ;;
console-refused-while-the-check-runs | check-refused-while-the-console-runs)
    # Both programs on one board, one after the other: the second's claim is refused while
    # the first holds the port, and it says so and shows no window.
    first=$CHECK second=$CONSOLE second_title=$CONSOLE_TITLE first_title=$CHECK_TITLE
    if [ "$CASE" = check-refused-while-the-console-runs ]; then
        first=$CONSOLE second=$CHECK second_title=$CHECK_TITLE first_title=$CONSOLE_TITLE
    fi
    # The refused program's message speaks of that program, under its own name.
    speaks_of_itself() {
        local expected="control-grua: La consola no se ha abierto. "
        [ "$second" = "$CHECK" ] && expected="control-grua-prueba: La prueba de cableado no se ha abierto. "
        grep -qF "$expected" "$CONSOLE_ERR" || fail "the refused program does not speak of itself: $(head -n1 "$CONSOLE_ERR")"
    }
    # The second program, ended with status $1, was refused: it showed no window and said so.
    refused_as_second() {
        [ "$1" = 1 ] || fail "the second program ended with $1"
        [ -z "$(visible_window "$second_title")" ] || fail "the second program showed its window"
        speaks_of_itself
    }
    # The refused program's box stands beside its own window's place, clear of the first's window.
    box_clear_of_first() {
        local box
        box=$(wait_box "$WINDOW_WAIT")
        eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B/')"
        eval "$(xdotool getwindowgeometry --shell "$WID" | sed 's/^/F/')"
        if (( BX < FX + FWIDTH && FX < BX + BWIDTH && BY < FY + FHEIGHT && FY < BY + BHEIGHT )); then
            fail "the box at $BX,$BY ${BWIDTH}x$BHEIGHT covers the first program's window at $FX,$FY ${FWIDTH}x$FHEIGHT"
        fi
        return 0
    }
    # The first program goes on working: it wrote nothing more, and the check still switches a line.
    first_goes_on() {
        expect_writes 0x00
        if [ "$first" = "$CHECK" ]; then
            click Activar
            expect_writes 0x00 0x01
        fi
    }
    if [ -n "$ON_WINE" ]; then
        # Each from a folder of its own with the stand-in library, as two installed copies.
        for which in first second; do
            mkdir "$WORK/$which"
            cp "${!which}" "$WIN32_BUILD/tests/standin/inpout32.dll" "$WORK/$which/"
        done
        INPOUT_STANDIN_LOG=$BOARD_LOG setpriv --pdeathsig TERM --bounding-set -sys_rawio --inh-caps -sys_rawio \
            wine "$WORK/first/$(basename "$first")" >"$CHECK_OUT" 2>"$WORK/first.err" &
        SIM_PID=$!
        STARTED+=("$SIM_PID")
        WID=$(wait_window "$first_title")
        expect_writes 0x00
        INPOUT_STANDIN_LOG=$BOARD_LOG setpriv --pdeathsig TERM --bounding-set -sys_rawio --inh-caps -sys_rawio \
            wine "$WORK/second/$(basename "$second")" >"$WORK/second.out" 2>"$CONSOLE_ERR" &
        second_pid=$!
        STARTED+=("$second_pid")
        box_clear_of_first
        dismiss_box "$WINDOW_WAIT"
        status=0
        wait "$second_pid" || status=$?
        refused_as_second "$status"
        grep -qF "ERROR_ALREADY_EXISTS" "$CONSOLE_ERR" || fail "the message does not say why: $(cat "$CONSOLE_ERR")"
        grep -qF "Cierre la otra consola" "$CONSOLE_ERR" || fail "the message gives no remedy: $(cat "$CONSOLE_ERR")"
        first_goes_on
        "$XCLOSE" "$WID"
        expect_exit 0
        [ "$(writes | awk '{print $NF}')" = 0x00 ] || fail "the port was left at [$(writes)]"
        one_bit_at_most
        pass "$1"
        exit 0
    fi
    # The board hands its preload to the shell that starts both; a sanitized build's runtime
    # must come first in each program's own list, as the board puts it for the program it starts.
    runtime() { ldd "$1" | awk '$1 ~ /^libasan\.so/ {printf "%s:", $1}'; }
    cat >"$WORK/both.sh" <<EOF
LD_PRELOAD="$(runtime "$first")\$LD_PRELOAD" "$first" >"$WORK/first.out" 2>"$WORK/first.err" &
while [ ! -e "$WORK/go" ]; do sleep 0.05; done
status=0
LD_PRELOAD="$(runtime "$second")\$LD_PRELOAD" "$second" >"$WORK/second.out" 2>"$CONSOLE_ERR" || status=\$?
echo "\$status" >"$WORK/second.status"
wait
# Once the first has closed the port, the second takes it.
LD_PRELOAD="$(runtime "$second")\$LD_PRELOAD" "$second" >"$WORK/second.out" 2>>"$WORK/first.err"
EOF
    setpriv --pdeathsig TERM "$RELAYSIM" --log "$BOARD_LOG" -- bash "$WORK/both.sh" &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
    WID=$(wait_window "$first_title")
    expect_writes 0x00
    touch "$WORK/go"
    box_clear_of_first
    dismiss_box 10
    wait_for 10 test -s "$WORK/second.status" || fail "the second program did not end"
    refused_as_second "$(cat "$WORK/second.status")"
    grep -q '^claim-refused ENXIO$' "$BOARD_LOG" || fail "the board refused no claim"
    grep -qF "ppdev0" "$CONSOLE_ERR" || fail "the message does not name the port's holder: $(cat "$CONSOLE_ERR")"
    # The first goes on working, and ends with the relays off.
    first_goes_on
    "$XCLOSE" "$WID"
    WID=$(wait_window "$second_title")
    [ "$first" = "$CHECK" ] && expect_writes 0x00 0x01 0x00 0x00 || expect_writes 0x00 0x00 0x00
    "$XCLOSE" "$WID"
    expect_exit 0
    [ "$(writes | awk '{print $NF}')" = 0x00 ] || fail "the port was left at [$(writes)]"
    one_bit_at_most
    # The first program's reports too go where the end of the test looks for a sanitizer's.
    cat "$WORK/first.err" >>"$CONSOLE_ERR"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
pass "$1"
