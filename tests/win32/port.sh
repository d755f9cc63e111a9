#!/usr/bin/env bash
# The Windows console's port under Wine: the relay word goes to the driver library with its
# 16-bit operation, or with Out32 where the library has only its original interface; a missing
# library, a foreign one or a driver that is not open each stop the start with a message that
# says what to do, no window and a failing exit status; and a second console on the PC is
# refused before it writes anything, leaving the first one's motion alone.
# Usage: port.sh CASE
# Wine cases: word-write out32-only no-library foreign-library driver-closed second-console
# Wine cases: nothing-answers port-option ini-setting bad-setting
source "$(dirname "$0")/wine.sh"

start_x

# A start-up whose all-off cannot be written: a message, no window, status 1.
refused_at_start() {
    start_console "$@"
    dismiss_box "$WINDOW_WAIT"
    expect_exit 1
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the window was shown"
    grep -q '^write ' "$BOARD_LOG" 2>/dev/null && fail "something reached the relays"
    for fragment in "${EXPECT_MESSAGE[@]}"; do
        grep -qF -- "$fragment" "$CONSOLE_ERR" || fail "the message does not say «$fragment»: $(cat "$CONSOLE_ERR")"
    done
    # In the operator's order: that the console did not open and the relays are not off, once;
    # then what to do now; the remedy; the detail last.
    local first second reason
    first=$(grep -m1 '^control-grua: ' "$CONSOLE_ERR" | tr -d '\r')
    second=$(grep -A1 -m1 '^control-grua: ' "$CONSOLE_ERR" | sed -n 2p | tr -d '\r')
    case "$first" in
    "control-grua: La consola no se ha abierto. No se han podido apagar los relés: "*.) ;;
    *) fail "the first line does not lead with what did not happen: $first" ;;
    esac
    [ "$(grep -c 'no se ha abierto\|termina' "$CONSOLE_ERR")" = 1 ] || fail "the ending or start-up is said more than once"
    # Nothing the console orders has run yet: the machine's power waits.
    [ "$second" = "No conecte la potencia de la máquina; si ya la tiene y se mueve, pulse la parada de emergencia." ] ||
        fail "the second line is not what to do now at start-up: $second"
    grep -q '^Detalle técnico: ' "$CONSOLE_ERR" || fail "no technical detail"
    # The operator's manual names the message.
    reason=${first#*No se han podido apagar los relés: }
    reason=${reason%.}
    tr -s ' \r\n' '  ' <"$(dirname "${BASH_SOURCE[0]}")/../../docs/windows/LEEME.txt" | grep -qF -- "$reason" ||
        fail "LEEME.txt does not name «$reason»"
}

case "$1" in
word-write)
    start_console_window
    click Atras
    expect_writes 0x00 Atras
    # One 16-bit operation per write, at the relay port, the high byte 0.
    [ "$(grep -c '^write .* DlPortWritePortUshort 0x378 0x00[0-9A-F][0-9A-F]$' "$BOARD_LOG")" = 2 ] ||
        fail "the writes were not single 16-bit operations at 0x378: $(cat "$BOARD_LOG")"
    # The console never holds the right to raw I/O under test.
    grep -q '^CapEff:.*' "/proc/$SIM_PID/status"
    capeff=$(awk '/^CapEff:/ {print $2}' "/proc/$SIM_PID/status")
    (( (0x$capeff >> 17) & 1 )) && fail "the console runs with CAP_SYS_RAWIO"
    "$XCLOSE" "$WID"
    expect_writes 0x00 Atras 0x00
    expect_exit 0
    ;;
no-library)
    # The NT family faults on the output instruction; the console catches it and says why.
    EXPECT_MESSAGE=("0x378" "inpout32.dll" "EXCEPTION_PRIV_INSTRUCTION" "administrador")
    refused_at_start --library none
    ;;
foreign-library)
    EXPECT_MESSAGE=("inpout32.dll" "Out32" "ERROR_PROC_NOT_FOUND" "32 bits")
    refused_at_start --library foreign
    ;;
out32-only)
    # The library's first versions: Inp32 and Out32, nothing else.
    start_console_window --library original
    click Adelante
    expect_writes 0x00 Adelante
    "$XCLOSE" "$WID"
    expect_writes 0x00 Adelante 0x00
    expect_exit 0
    [ "$(grep -c '^write .* Out32 0x378 0x00[0-9A-F][0-9A-F]$' "$BOARD_LOG")" = 3 ] ||
        fail "the writes did not go through Out32 at 0x378: $(cat "$BOARD_LOG")"
    ;;
driver-closed)
    # Wine runs every program as administrator: that run has had its chance to install the
    # driver, so Windows refused it, and the remedy says what to check instead.
    EXPECT_MESSAGE=("IsInpOutDriverOpen" "administrador" "integridad de memoria" "firma" "InstallDriver.exe")
    refused_at_start --driver-closed
    grep -q '^driver closed$' "$BOARD_LOG" || fail "the driver was not asked"
    grep -qF "Ejecute la consola una vez como administrador" "$CONSOLE_ERR" &&
        fail "the remedy asks an administrator to run as administrator: $(cat "$CONSOLE_ERR")"
    ;;
nothing-answers)
    # A driver library where no port answers at 0x378 (the card is elsewhere): the start-up's
    # all-off reads back 0xFF, and the console refuses to open, naming the setting.
    start_console --empty
    dismiss_box "$WINDOW_WAIT"
    expect_exit 1
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the window was shown"
    for fragment in "La consola no se ha abierto. No se han podido apagar los relés: en la dirección 0x378 no responde ningún puerto paralelo." \
        "control-grua.ini" "puerto = 0xD010" "--port" "DlPortReadPortUchar 0x378 tras escribir 0x00: 0xFF"; do
        grep -qF -- "$fragment" "$CONSOLE_ERR" || fail "the message does not say «$fragment»: $(cat "$CONSOLE_ERR")"
    done
    tr -s ' \r\n' '  ' <"$(dirname "${BASH_SOURCE[0]}")/../../docs/windows/LEEME.txt" |
        grep -qF "en la dirección 0x378 no responde ningún puerto paralelo" || fail "LEEME.txt does not name the message"
    ;;
port-option | ini-setting)
    # A card at 0xD010: named on the command line, or in control-grua.ini beside the program.
    if [ "$1" = port-option ]; then
        start_console_window -- --port 0xD010
    else
        printf '; la tarjeta PCIe\r\npuerto = 0xD010\r\n' >"$APP/control-grua.ini"
        start_console_window
    fi
    click Atras
    expect_writes 0x00 Atras
    expect_lamps Atras
    "$XCLOSE" "$WID"
    expect_writes 0x00 Atras 0x00
    expect_exit 0
    [ "$(grep -c '^write .* DlPortWritePortUshort 0xD010 0x00[0-9A-F][0-9A-F]$' "$BOARD_LOG")" = 3 ] ||
        fail "the writes did not go to 0xD010: $(cat "$BOARD_LOG")"
    ;;
bad-setting)
    # A setting the console cannot follow: a message, status 2, and the port never touched.
    printf 'puerto = 0x37A\r\n' >"$APP/control-grua.ini"
    start_console
    # No window yet: the box bears the program's name and has no owner, so Wine does not mark
    # it a dialog.
    box=
    for _ in $(seq $((WINDOW_WAIT * 20))); do
        box=$(xdotool search --onlyvisible --name '^control-grua$' 2>/dev/null | head -n1) && [ -n "$box" ] && break
        sleep 0.05
    done
    [ -n "$box" ] || fail "no message box appeared"
    for _ in $(seq 15); do
        xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
        wait_for 1 has_ended "$SIM_PID" && break
    done
    expect_exit 2
    grep -q '^write \|^driver ' "$BOARD_LOG" 2>/dev/null && fail "the port was touched: $(cat "$BOARD_LOG")"
    for fragment in "La consola no se ha abierto." "«0x37A», en la línea 1 de" "control-grua.ini" \
        "No se ha escrito nada en el puerto paralelo"; do
        grep -qF -- "$fragment" "$CONSOLE_ERR" || fail "the message does not say «$fragment»: $(cat "$CONSOLE_ERR")"
    done
    ;;
second-console)
    start_console_window
    click Adelante
    expect_writes 0x00 Adelante
    first=$SIM_PID
    # Another copy of the console, elsewhere on the same PC, on the same board.
    mkdir "$WORK/other"
    cp "$CONSOLE" "$WIN32_BUILD/tests/standin/inpout32.dll" "$WORK/other/"
    INPOUT_STANDIN_LOG=$BOARD_LOG setpriv --pdeathsig TERM --bounding-set -sys_rawio --inh-caps -sys_rawio \
        wine "$WORK/other/control-grua.exe" 2>"$WORK/other.err" &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
    dismiss_box "$WINDOW_WAIT"
    expect_exit 1
    for fragment in "otra consola" "Cierre la otra consola" "ERROR_ALREADY_EXISTS" \
        "use los botones PARO de la consola que tiene el puerto y ciérrela con «Salir»"; do
        grep -qF -- "$fragment" "$WORK/other.err" || fail "the message does not say «$fragment»: $(cat "$WORK/other.err")"
    done
    # The console that holds the port knows what it wrote: no call for the emergency stop.
    grep -qF "parada de emergencia" "$WORK/other.err" && fail "the refusal calls for the emergency stop: $(cat "$WORK/other.err")"
    [ "$(grep -c '^driver open$' "$BOARD_LOG")" = 1 ] || fail "the second console opened the library: $(cat "$BOARD_LOG")"
    # Nothing of the second reached the relays, and the first one's motion and lamp are as they were.
    [ "$(writes)" = "0x00 0x33" ] ||
        fail "the second console wrote [$(writes | cut -d' ' -f3-)] after the first one's 0x00 0x33: its all-off stopped the first console's motion behind its back"
    expect_writes 0x00 Adelante
    expect_lamps Adelante
    # Killed as by taskkill /F, the first console's claim goes with it: the next one starts.
    kill -KILL "$first"
    wait "$first" 2>/dev/null || true
    start_console_window
    expect_writes 0x00 Adelante 0x00
    "$XCLOSE" "$WID"
    expect_writes 0x00 Adelante 0x00 0x00
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
