# Shared by the end-to-end tests. Each test gets an X server of its own and runs the real
# console on the simulated board; everything it starts is ended when it exits, pass or fail,
# and by the kernel (parent-death signal) should the test itself be killed.
# Needs RELAYSIM, CONSOLE and XCLOSE in the environment (CTest sets them).

set -euo pipefail

: "${RELAYSIM:?}" "${CONSOLE:?}" "${XCLOSE:?}"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/console-e2e.XXXXXX")
BOARD_LOG=$WORK/board.log
CONSOLE_ERR=$WORK/console.err
STARTED=() # the process groups started, each led by the process whose pid is given
SIM_PID=
CONSOLE_TITLE='^Control de Grua Excavadora$'
# Every message box bears the window's caption, also before the window is up.
BOX_TITLE='^Control de Grua Excavadora$'
# ASCII only: under the C locale the window system may carry the title in another encoding.
BOARD_TITLE='^Simulador de rel'
# What the platform under test draws (tests/win32/wine.sh sets its own): where the client area
# starts inside the window the tests find, the dark lamp, the tooltip's background, and how long
# a window may take to appear.
CLIENT_X=0
CLIENT_Y=0
DARK_LAMP='#ABABAB'
TIP_COLOUR='#FFFFDC'
WINDOW_WAIT=10
# How much slower than a developer's PC this run may be (a whole number): every time limit, and
# the one pause that shows that nothing more comes (settle), is multiplied by it. The sanitized
# build sets it for all of its tests.
SLOWNESS=${TEST_SLOWNESS:-1}

# Sends signal $1 to the process group led by $2, or to the process $2 where it leads none.
to_started() {
    kill -"$1" -- "-$2" 2>/dev/null || kill -"$1" "$2" 2>/dev/null
}

cleanup() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -n "$SIM_PID" ] && has_ended "$SIM_PID"; then
        local ended=0
        wait "$SIM_PID" 2>/dev/null || ended=$?
        [ "$ended" = 127 ] || echo "--- the program under test had ended: $(how_ended "$ended")"
    fi >&2
    if [ "$status" -ne 0 ] && [ -f "$BOARD_LOG" ]; then
        echo "--- board log"; cat "$BOARD_LOG"
        echo "--- console's messages"; cat "$CONSOLE_ERR" 2>/dev/null || true
        [ -n "${KEEP_SHOTS:-}" ] && cp "$WORK"/*.png "$KEEP_SHOTS" 2>/dev/null
    fi >&2
    # Each thing started runs in a process group of its own (the board with the console): the
    # whole group is asked to end, woken should it be stopped, and killed after 2.5 s, so that
    # no console is left behind, stopped or hung, whatever the test saw.
    local pid
    for pid in "${STARTED[@]}"; do
        to_started TERM "$pid" || true
        to_started CONT "$pid" || true
    done
    for pid in "${STARTED[@]}"; do
        for _ in $(seq 50); do to_started 0 "$pid" || break; sleep 0.05; done
        to_started KILL "$pid" || true
    done
    # In the sanitized build a report fails the test even where no exit status showed it.
    if grep -qE '^==[0-9]+==ERROR: [A-Za-z]+Sanitizer|: runtime error: ' "$CONSOLE_ERR" 2>/dev/null; then
        echo "FAIL: a sanitizer reported in the board or the console:" >&2
        cat "$CONSOLE_ERR" >&2
        status=1
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to $1 seconds (times SLOWNESS) for the command in the other arguments to succeed.
wait_for() {
    WAIT_UNTIL_ENDED= wait_until "$@"
}

# As wait_for, but gives up as soon as the program under test ($SIM_PID) has ended, with status 2
# (once its end is seen, the command is asked one last time).
wait_while_running() {
    WAIT_UNTIL_ENDED=${SIM_PID:-} wait_until "$@"
}

# The clock in microseconds.
now_us() {
    echo "${EPOCHREALTIME/./}"
}

wait_until() {
    local deadline=$(($(now_us) + $1 * SLOWNESS * 1000000)); shift
    while ! "$@" 2>/dev/null; do
        if [ -n "$WAIT_UNTIL_ENDED" ] && has_ended "$WAIT_UNTIL_ENDED"; then
            "$@" 2>/dev/null && return 0
            return 2
        fi
        [ "$(now_us)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# A pause long enough for anything that would still follow to show: where a test has to show that
# something did not happen. $1 milliseconds (300 unless given), times SLOWNESS: longer where what
# must not show would come later, as a held key's repeats do.
settle() {
    local ms=$((${1:-300} * SLOWNESS))
    sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
}

# Lets $1 seconds of the program's life pass, where a case needs time itself to have gone by (a
# timer of the system's own, not an event the test could wait for); fails at once, saying so, if
# the program ends meanwhile. $2 names what the time is for.
live_for() {
    local status=0
    WAIT_UNTIL_ENDED=${SIM_PID:-} SLOWNESS=1 wait_until "$1" false || status=$?
    [ "$status" -ne 2 ] || fail_ended "$2 had passed"
}

# An exit status in words: "status N", or the signal that ended the program.
how_ended() {
    if [ "$1" -gt 128 ] && [ "$1" -lt 192 ]; then
        echo "status $1 (SIG$(kill -l $(($1 - 128)) 2>/dev/null || echo "?$(($1 - 128))"))"
    else
        echo "status $1"
    fi
}

# Fails saying that the program under test ended before $1, with the board's last lines and the
# program's last messages. (Its exit status is known only to the test's own shell: a failing test
# prints it as it ends.)
fail_ended() {
    fail "the program under test ended before $1; board: [$(tail -n3 "$BOARD_LOG" 2>/dev/null | paste -sd'|' -)]; messages: [$(tail -n3 "$CONSOLE_ERR" 2>/dev/null | paste -sd'|' -)]"
}

# An X server with a screen of $1 (1024x768 unless given), wide enough for what the test shows.
start_x() {
    setsid setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    STARTED+=($!)
    echo $! >"$WORK/xvfb.pid"
    wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$WORK/display")"
}

# Starts the console on the simulated board, with the given relaysim options (faults, --window).
# The console's standard error goes to $CONSOLE_STDERR if set (a named pipe, say), else to a file.
start_console() {
    setsid setpriv --pdeathsig TERM "$RELAYSIM" --log "$BOARD_LOG" "$@" -- "$CONSOLE" 2>"${CONSOLE_STDERR:-$CONSOLE_ERR}" 5<&- &
    SIM_PID=$!
    STARTED+=("$SIM_PID")
}

visible_window() {
    # A message box bears its window's caption: it is not the window. One that has gone
    # between the search and the question is neither.
    local id type
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        type=$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null) || continue
        grep -q _NET_WM_WINDOW_TYPE_DIALOG <<<"$type" || { echo "$id"; return 0; }
    done
    return 0
}

# Prints the id of the first visible window whose name matches $1, waiting up to $2 seconds,
# and no longer than the program under test runs.
wait_window() {
    local status=0
    wait_while_running "${2:-$WINDOW_WAIT}" window_is_there "$1" || status=$?
    [ "$status" = 2 ] && fail_ended "a window named $1 appeared"
    [ "$status" = 0 ] || fail "no window named $1 appeared"
    visible_window "$1" | head -n1
}

window_is_there() {
    [ -n "$(visible_window "$1")" ]
}

# Asked afresh on each try of wait_for.
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

start_console_window() {
    start_console "$@"
    WID=$(wait_window "$CONSOLE_TITLE")
    # The window may be visible a moment before it takes input.
    wait_for 5 has_focus "$WID" || true
}

# Fails unless the board's window $1 is wholly on a WIDTHxHEIGHT screen ($3, $4) and clear of
# window $2, named $5 in the message.
expect_board_clear_of() {
    local board=$1 other=$2 width=$3 height=$4 what=$5 X Y WIDTH HEIGHT bx by bw bh
    expect_whole_on_screen "$board" "$width" "$height" "the board's window"
    eval "$(xdotool getwindowgeometry --shell "$board" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    bx=$X by=$Y bw=$WIDTH bh=$HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$other" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ $((bx + bw)) -le "$X" ] || [ "$bx" -ge $((X + WIDTH)) ] || [ $((by + bh)) -le "$Y" ] || [ "$by" -ge $((Y + HEIGHT)) ] ||
        fail "the board's window at ${bx},${by} ${bw}x${bh} covers $what at $X,$Y ${WIDTH}x$HEIGHT"
}

# Fails unless window $1, named $4 in the message, is wholly on a WIDTHxHEIGHT screen ($2, $3).
expect_whole_on_screen() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$2" ] && [ $((Y + HEIGHT)) -le "$3" ] ||
        fail "$4 at ${X},${Y} ${WIDTH}x${HEIGHT} is not wholly on the ${2}x$3 screen"
}

# The console's own pid: the board's only child.
console_pid() {
    pgrep -P "$SIM_PID" | head -n1
}

# Starts the console with forward travel running.
start_moving() {
    start_console_window "$@"
    click Adelante
    expect_writes 0x00 Adelante
    CONSOLE_PID=$(console_pid)
    [ -n "$CONSOLE_PID" ] || fail "no console process"
}

# The bytes that reached the relays, in order, as "0x00 0x23 ...".
writes() {
    grep '^write ' "$BOARD_LOG" 2>/dev/null | awk '{print $3}' | paste -sd' ' -
}

write_count() {
    grep -c '^write ' "$BOARD_LOG" 2>/dev/null || true
}

# Checks that exactly these bytes have reached the relays, waiting for them to arrive and a
# moment longer for any that should not. Each is a byte (0x00) or a command's name (Adelante),
# which stands for that command's code.
expect_writes() {
    local each bytes=()
    for each in "$@"; do
        bytes+=("${CODE[$each]:-$each}")
    done
    local expected="${bytes[*]}"
    local count=$#
    wait_while_running 5 enough_writes "$count" || true
    # Once the console has ended, no write can follow; while it runs, give a stray one a moment.
    has_ended "$SIM_PID" || settle
    [ "$(writes)" = "$expected" ] || fail "relays got [$(writes)], expected [$expected]$(ended_note)"
}

enough_writes() {
    [ "$(write_count)" -ge "$1" ]
}

# ", and the program under test has ended" where it has: a missing write is then explained.
ended_note() {
    [ -n "$SIM_PID" ] && has_ended "$SIM_PID" && echo ", and the program under test has ended"
    return 0
}

has_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# Whether process $1 is stopped.
is_stopped() {
    grep -q '^State:.*T' "/proc/$1/status"
}

# Waits for the console to end and checks its exit status.
expect_exit() {
    local expected=$1
    wait_for 15 has_ended "$SIM_PID" || fail "the console did not end"
    local status=0
    wait "$SIM_PID" || status=$?
    [ "$status" = "$expected" ] || fail "the console ended with $(how_ended "$status"), expected $expected"
}

# Where the layout puts the controls (AT: a button's middle, LAMP: a lamp circle's middle,
# LAMP_TEXT: the rectangle of a lamp's text, BOX: any control's rectangle, all in client
# coordinates), each command's CODE and
# the MOTIONS, written from the layout and the command table at build time
# (tests/e2e/layout_points.cpp).
# shellcheck source=/dev/null
source "${LAYOUT_POINTS:?}"

# Prints what is wrong with the lamps in a screenshot, where not exactly the lamp of $1 is lit
# (none for "").
wrong_lamps() {
    local shot motion colour
    shot=$(screenshot "lamps-${1:-none}")
    for motion in "${!LAMP[@]}"; do
        # shellcheck disable=SC2046
        colour=$(pixel "$shot" $(on_screen "${LAMP[$motion]}"))
        if [ "$motion" = "$1" ]; then
            [ "$colour" = "#FF0000" ] || echo "the lamp of $motion is $colour, not red"
        else
            [ "$colour" = "$DARK_LAMP" ] || echo "the lamp of $motion is $colour while ${1:-nothing} runs"
        fi
    done
}

# Checks that exactly the lamp of $1 is lit, giving a slow (sanitized) build a moment to paint.
expect_lamps() {
    local wrong
    for _ in $(seq 20); do
        wrong=$(wrong_lamps "$1")
        [ -z "$wrong" ] && return 0
        sleep 0.1
    done
    fail "$(head -n1 <<<"$wrong")"
}

# Brings the pointer to ($1, $2) of window $WID (its outer corner the origin) and returns once
# the pointer is over that window itself: a tooltip of the previous button, still open where the
# pointer arrives, would take a press instead, as it would an operator's.
pointer_to() {
    xdotool mousemove --window "$WID" "$1" "$2"
    wait_for 5 pointer_over "$WID" || fail "the pointer at $1,$2 of the window is over another: $(xdotool getmouselocation)"
}
pointer_over() {
    [ "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')" = "$1" ]
}
# The pointer onto the middle of control $1, the layout's points scaled by $2/$3 (1 unless given).
point_at() {
    local x y
    read -r x y <<<"${AT[$1]}"
    pointer_to $((x * ${2:-1} / ${3:-1} + CLIENT_X)) $((y * ${2:-1} / ${3:-1} + CLIENT_Y))
}
# A click on control $1, scaled as for point_at.
click() {
    point_at "$@"
    xdotool click 1
}

screenshot() {
    import -window root "$WORK/$1.png"
    echo "$WORK/$1.png"
}

# The colour of one pixel of an image, as "#RRGGBB".
pixel() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | awk 'NR==2 {print $3}'
}

# Screen position of a point given in the console's client coordinates.
on_screen() {
    local x y
    read -r x y <<<"$1"
    eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y)=')"
    echo "$((X + CLIENT_X + x)) $((Y + CLIENT_Y + y))"
}

# The ids of the console's message boxes on the screen: its dialog windows of that name.
message_boxes() {
    local id
    for id in $(xdotool search --onlyvisible --name "$BOX_TITLE" 2>/dev/null); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$id"
    done
    return 0
}

no_message_box() {
    [ -z "$(message_boxes)" ]
}

# Prints the id of the message box, waiting up to $1 seconds for it, and no longer than the
# program under test runs.
wait_box() {
    local status=0
    wait_while_running "${1:-10}" has_message_box || status=$?
    [ "$status" = 2 ] && fail_ended "a message box appeared"
    [ "$status" = 0 ] || fail "no message box appeared"
    message_boxes | head -n1
}

has_message_box() {
    [ -n "$(message_boxes)" ]
}

# Presses Return in the message box that is showing.
dismiss_box() {
    local box
    box=$(wait_box "${1:-10}")
    # On a loaded machine a key can reach the box before it takes input: press again each
    # second until it goes. Generous: in the sanitized build the console checks for leaks as it
    # ends.
    for _ in $(seq 15); do
        xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
        wait_for 1 no_message_box && return 0
    done
    fail "the message box did not close"
}

pass() {
    echo "PASS: $*"
}
