# The end-to-end library for the Windows console under Wine, sourced by the cases of tests/e2e
# (through E2E_LIB) and by the win32 cases of their own. It takes tests/e2e/lib.sh as it is and
# replaces what differs: the console is control-grua.exe in a copy of the prepared prefix, and
# the relay board is the stand-in driver library, which logs each write in the board's format.
# Needs WIN32_BUILD (the Windows build), WINE_PREFIX_TEMPLATE and XCLOSE in the environment.

: "${WIN32_BUILD:?}" "${WINE_PREFIX_TEMPLATE:?}" "${XCLOSE:?}"
export RELAYSIM=none CONSOLE=$WIN32_BUILD/control-grua.exe
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# Wine draws the Windows frame inside the X window: the client area starts 4 pixels right of the
# window's left edge and 23 below its top (measured: the first button's light edge, at client
# (84, 68), stands at (88, 91) of the window).
CLIENT_X=4
CLIENT_Y=23
# The system colours of Wine's default scheme: COLOR_APPWORKSPACE and COLOR_INFOBK.
DARK_LAMP='#808080'
TIP_COLOUR='#FFFFFF'
# A fresh prefix copy starts its own wineserver first.
WINDOW_WAIT=30

export WINEPREFIX=$WORK/prefix
source "$(dirname "${BASH_SOURCE[0]}")/wine-environment.sh"
cp -a "$WINE_PREFIX_TEMPLATE" "$WINEPREFIX"
APP=$WORK/app
mkdir "$APP"
cp "$CONSOLE" "$APP/"

# The window may be mapped before it is painted: wait for its last lamp as well.
eval "$(declare -f start_console_window | sed '1s/start_console_window/start_console_window_mapped/')"
start_console_window() {
    start_console_window_mapped "$@"
    local x y
    read -r x y <<<"$(on_screen "${LAMP[CierraGarra]}")"
    wait_for 10 lamp_is_dark "$x" "$y" || fail "the window was not painted"
}

# The console's own process: Wine runs the program in the process it was started as.
console_pid() {
    echo "$SIM_PID"
}

lamp_is_dark() {
    [ "$(pixel "$(screenshot painted)" "$1" "$2")" = "$DARK_LAMP" ]
}

wine_cleanup() {
    local status=$?
    wineserver -k 2>/dev/null || true
    set +e # the status goes on to cleanup as $?
    (exit "$status")
    cleanup
}
trap wine_cleanup EXIT

# Starts the console. Options: --library standin (the default), foreign (a DLL of that name
# without the driver's functions) or none; --driver-closed (the library's driver not open);
# --empty (nothing answers at the address: the library reads 0xFF); --deaf (the register keeps
# what it held: every write but one of the byte already there fails its check); --deaf-at N[,M]
# (the writes of those numbers, from 1, keep it); -- ARGUMENTS... (the rest goes to the console);
# --crash-at N (the library crashes the process in its Nth write); --locked (each write holds
# the library's own lock, which a crash leaves held). A write of a motion hangs for 4 s while the
# file $WORK/hang exists.
start_console() {
    local library=standin driver=open crash_at= locked= empty= deaf= deaf_at=
    local arguments=()
    while [ $# -gt 0 ]; do
        case "$1" in
        --library) library=$2; shift 2 ;;
        --empty) empty=1; shift ;;
        --deaf) deaf=1; shift ;;
        --deaf-at) deaf_at=$2; shift 2 ;;
        --) shift; arguments=("$@"); break ;;
        --driver-closed) driver=closed; shift ;;
        --crash-at) crash_at=$2; shift 2 ;;
        --locked) locked=1; shift ;;
        *) fail "unknown console option $1" ;;
        esac
    done
    rm -f "$APP/inpout32.dll"
    [ "$library" = none ] || cp "$WIN32_BUILD/tests/$library/inpout32.dll" "$APP/"
    # Never the right to raw I/O: without the library the console tries the output instruction.
    INPOUT_STANDIN_LOG=$BOARD_LOG INPOUT_STANDIN_DRIVER=$driver INPOUT_STANDIN_CRASH_AT=$crash_at \
        INPOUT_STANDIN_HANG_FILE=$WORK/hang \
        INPOUT_STANDIN_LOCKED=$locked INPOUT_STANDIN_EMPTY=$empty INPOUT_STANDIN_DEAF=$deaf \
        INPOUT_STANDIN_DEAF_AT=$deaf_at \
        setpriv --pdeathsig TERM --bounding-set -sys_rawio --inh-caps -sys_rawio \
        wine "$APP/control-grua.exe" "${arguments[@]}" 2>"$CONSOLE_ERR" &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
}
