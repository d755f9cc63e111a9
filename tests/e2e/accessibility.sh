#!/usr/bin/env bash
# The console as a screen reader meets it, through AT-SPI on a D-Bus session of the test's own
# where a screen reader is said to run: every button named in the operator's words, the stops
# as stops with their group, each lamp one object that names its motion and its state and tells
# each change, and a failed write's message an alert that takes the keyboard so that it is read,
# whose new message (a stop while the console ends) is told too; and what the screen reader Orca
# itself says of all that (its speech log, printed). Where nothing says that accessibility is
# wanted, the console keeps off the session bus.
# Usage: accessibility.sh CASE
# Cases: names-and-lamps failed-write-is-read last-box-news-is-heard
# Cases: found-through-the-display no-bus-unless-wanted
# Unsanitized cases: orca-says-it
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

ATSPI=$(dirname "$0")/atspi.py
ORCA_SPEECH=$(dirname "$0")/orca_speech.py
SPEECH=$WORK/speech
APP_NAME=control-grua
EVENTS=$WORK/events

# A session bus of the test's own, and none of the signs of accessibility that the test's own
# session may carry.
start_session_bus() {
    unset QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON AT_SPI_BUS_ADDRESS
    export XDG_RUNTIME_DIR=$WORK/run HOME=$WORK/home
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$WORK/bus" 4>"$WORK/bus.pid"
    BUS_PID=$(cat "$WORK/bus.pid")
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")
    export DBUS_SESSION_BUS_ADDRESS
}
# The flag a screen reader sets when it runs, on the accessibility bus that the session bus starts
# on demand: Qt's bridge, once open, then serves the tools.
screen_reader_runs() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null
}
# What a desktop session exports where the accessibility core is installed (Debian's Xsession).
session_wants_accessibility() {
    export QT_ACCESSIBILITY=1
}

# The process ids of the session bus's clients, one a line (a client gone meanwhile is left out).
bus_clients() {
    local name
    for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                      org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
        { dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
              org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null || true; } |
            awk '/uint32/ {print $2}'
    done
}

# The bus and what it started (the accessibility bus and its registry) end with the test.
descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        descendants "$child"
        echo "$child"
    done
}
bus_cleanup() {
    local status=$? pid
    if [ -n "${BUS_PID:-}" ]; then
        for pid in $(descendants "$BUS_PID") "$BUS_PID"; do kill "$pid" 2>/dev/null || true; done
    fi
    set +e # the status goes on to cleanup as $?: with -e, a failed test would end right here,
    # before cleanup had told what the board and the console said or ended what the test started
    (exit "$status")
    cleanup
}
trap bus_cleanup EXIT

tree() {
    timeout 20 "$ATSPI" tree "$APP_NAME"
}
# Whether the tree has a showing object of role $1 named $2, $3 times (once unless given).
has_object() {
    [ "$(tree | awk -F'\t' -v r="$1" -v n="$2" '$2 == r && $3 == n' | wc -l)" = "${3:-1}" ]
}
# What the console told as notifications, one message a line.
told() {
    grep -P '^shown\tnotification\t' "$EVENTS" | cut -f3
}
heard() { # kind role name
    grep -qxF "$(printf '%s\t%s\t%s' "$1" "$2" "$3")" "$EVENTS"
}
start_listening() {
    setsid "$ATSPI" watch "$APP_NAME" >"$EVENTS" 2>"$WORK/watch.err" &
    STARTED+=($!)
    wait_for 10 grep -q '^listening$' "$EVENTS" || fail "the AT-SPI listener did not start"
}

# Orca, on the test's bus, saying into $SPEECH; ready once it has said its first words.
start_orca() {
    mkdir "$WORK/orca-settings"
    : >"$SPEECH"
    setsid "$ORCA_SPEECH" "$SPEECH" "$WORK/orca-settings" >"$WORK/orca.out" 2>&1 &
    ORCA_PID=$!
    STARTED+=("$ORCA_PID")
    WAIT_UNTIL_ENDED=$ORCA_PID wait_until 30 test -s "$SPEECH" ||
        fail "Orca did not start: $(tail -n 20 "$WORK/orca.out")"
}
# Whether Orca has said $1 (within one utterance); said_times counts the utterances.
said() {
    grep -qF -- "$1" "$SPEECH"
}
said_times() {
    grep -cF -- "$1" "$SPEECH" || true
}

start_x
start_session_bus

case "$1" in
names-and-lamps)
    session_wants_accessibility
    screen_reader_runs
    # Listening from before the start: nothing is told then.
    start_listening
    start_console_window
    wait_for 15 has_object "push button" "Avance adelante" || fail "the console is not on the accessibility bus: $(tree)"
    for stop in "Paro, tracción" "Paro, pistón neumático"; do
        has_object "push button" "$stop" 4 || fail "not four stops named «$stop»: $(tree)"
    done
    for motion in "Tracción derecha" "Tracción izquierda" "Avance atrás" "Subir brazo" "Bajar brazo" \
                  "Abrir garra" "Cerrar garra" "Salir"; do
        has_object "push button" "$motion" || fail "no button named «$motion»"
    done
    shown=$(tree)
    [ -z "$(awk -F'\t' '$2 == "push button" && $3 == ""' <<<"$shown")" ] || fail "a button without a name"
    # Eight lamps, each one object, dark; no circle of its own, no bare "OFF".
    [ "$(grep -cP '\tlabel\tPiloto [^\t]+: OFF\t' <<<"$shown")" = 8 ] || fail "not eight dark lamps: $shown"
    ! grep -qP '\tlabel\t(ON|OFF)\t' <<<"$shown" || fail "a lamp's text is an object of its own"
    [ -z "$(awk -F'\t' '$1 > 1 && $3 == ""' <<<"$shown")" ] || fail "a nameless object shows: $(awk -F'\t' '$3 == ""' <<<"$shown")"

    click Adelante
    expect_writes 0x00 Adelante
    wait_for 5 heard name label "Piloto avance adelante: ON" || fail "no change heard when Adelante started"
    has_object label "Piloto avance adelante: ON" || fail "the lamp of Adelante does not say ON"
    [ "$(tree | grep -cP '\tlabel\tPiloto [^\t]+: ON\t')" = 1 ] || fail "more than one lamp says ON"
    # A screen reader presents a name change only where the focus is, and the focus is on the
    # button: each change is also told as a notification that appears, one for each command
    # that changed a lamp, of the lamps it changed.
    wait_while_running 5 heard shown notification "Piloto avance adelante: ON" || fail "Adelante's lamp was not told: $(told)"
    click Atras
    expect_writes 0x00 Adelante Atras
    wait_while_running 5 heard shown notification "Piloto avance atrás: ON. Piloto avance adelante: OFF" ||
        fail "the change to Atras was not told in one: $(told)"
    click BitBtn3
    expect_writes 0x00 Adelante Atras 0x00
    wait_for 5 heard name label "Piloto avance atrás: OFF" || fail "no change heard after PARO"
    [ "$(tree | grep -cP '\tlabel\tPiloto [^\t]+: OFF\t')" = 8 ] || fail "a lamp is not dark after PARO"
    wait_while_running 5 heard shown notification "Piloto avance atrás: OFF" || fail "PARO's change was not told: $(told)"
    click BitBtn3 # changes no lamp
    click SubirBrazo
    xdotool key Pause
    expect_writes 0x00 Adelante Atras 0x00 0x00 SubirBrazo 0x00
    wait_while_running 5 heard shown notification "Piloto subir brazo: OFF" || fail "Pause's change was not told: $(told)"
    settle
    [ "$(told)" = "$(printf '%s\n' "Piloto avance adelante: ON" "Piloto avance atrás: ON. Piloto avance adelante: OFF" \
        "Piloto avance atrás: OFF" "Piloto subir brazo: ON" "Piloto subir brazo: OFF")" ] ||
        fail "not told once for each change, and nothing else: $(told)"
    # The notification takes no focus: only the buttons pressed had it.
    focused=$(grep -P '^focus\t' "$EVENTS" | cut -f3 | sort -u)
    [ -z "$(grep -vxF -e "Tracción derecha" -e "Avance adelante" -e "Avance atrás" -e "Paro, tracción" -e "Subir brazo" <<<"$focused")" ] ||
        fail "the focus went elsewhere: $focused"
    # By now every change has come, and only a lamp that changed told a name change.
    names=$(awk -F'\t' '$1 == "name" && $2 == "label" && $3 ~ /^Piloto / { print $3 }' "$EVENTS" | uniq | sort)
    [ "$names" = "$(printf '%s\n' "Piloto avance adelante: OFF" "Piloto avance adelante: ON" "Piloto avance atrás: OFF" \
        "Piloto avance atrás: ON" "Piloto subir brazo: OFF" "Piloto subir brazo: ON")" ] ||
        fail "not the changes of the lamps that changed alone: $names"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
failed-write-is-read)
    # The box of a failed write is an alert, and while a screen reader runs it takes the keyboard
    # (its button has the focus), so that the reader reads it.
    session_wants_accessibility
    screen_reader_runs
    start_console_window --fault write-fails=2
    wait_for 15 has_object "push button" "Avance adelante" || fail "the console is not on the accessibility bus"
    start_listening
    click Adelante
    expect_writes 0x00
    wait_box >/dev/null
    wait_for 5 heard focus "push button" "Aceptar" || fail "the box's button did not take the focus: $(cat "$EVENTS")"
    shown=$(tree)
    grep -qP '\talert\tControl de Grua Excavadora\tactive' <<<"$shown" || fail "no active alert: $shown"
    grep -qP '\tlabel\tNo se ha puesto en marcha el avance hacia adelante' <<<"$shown" ||
        fail "the alert does not hold the message: $shown"
    # Pause stops with the box holding the keyboard, as everywhere.
    xdotool key Pause
    expect_writes 0x00 0x00
    wait_for 5 no_message_box || fail "the box outlived its problem"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
last-box-news-is-heard)
    # The all-off at close does not reach the port with forward travel running: a stop that goes
    # through while the last box is open changes the box's message, and the change is told, alone.
    session_wants_accessibility
    screen_reader_runs
    start_console_window --fault write-fails=3
    wait_for 15 has_object "push button" "Avance adelante" || fail "the console is not on the accessibility bus"
    click Adelante
    expect_writes 0x00 Adelante
    start_listening
    "$XCLOSE" "$WID"
    wait_box >/dev/null
    click BitBtn3
    expect_writes 0x00 Adelante 0x00
    wait_while_running 5 grep -qP '^name\tlabel\tEl PARO ha llegado al puerto: ahora tiene 0x00' "$EVENTS" ||
        fail "the stop's news in the box was not told: $(cat "$EVENTS")"
    # The lamp that went dark says nothing over the box's news, which says more.
    settle
    [ -z "$(told)" ] || fail "a lamp's change was told over the box's news: $(told)"
    # Closed through the window system rather than with Return: where a screen reader runs, Qt's
    # accessibility bridge keeps a copy of each key event until the accessibility registry has
    # answered for it, and loses the copy (an 88-byte QKeyEvent and its text) when the program
    # ends first, which the sanitized build reports as a leak.
    "$XCLOSE" "$(wait_box)"
    wait_for 10 no_message_box || fail "the message box did not close"
    expect_exit 1
    ;;
orca-says-it)
    # Orca 43 beside the console, as an operator who cannot see the screen works it: it names the
    # button that has the focus, says each lamp's change once as it comes, says nothing of the
    # lamps at start, and reads the message of a write that failed (the board fails the fourth).
    session_wants_accessibility
    screen_reader_runs
    start_orca
    start_console_window --fault write-fails=4
    wait_while_running 15 said "Tracción derecha push button" || fail "Orca did not name the focused button: $(cat "$SPEECH")"
    settle
    ! said Piloto || fail "a lamp was said before the first press: $(cat "$SPEECH")"
    # Whether Orca also names the button pressed before the lamp's news is Orca's own choice: it
    # drops a focus it has not presented yet when newer news has come (seen with the console
    # slowed by the sanitizers).
    click Adelante
    expect_writes 0x00 Adelante
    wait_while_running 10 said "Piloto avance adelante: ON" || fail "Orca did not say that Adelante's lamp lit: $(cat "$SPEECH")"
    click BitBtn3
    expect_writes 0x00 Adelante 0x00
    wait_while_running 10 said "Piloto avance adelante: OFF" || fail "Orca did not say that PARO darkened the lamp: $(cat "$SPEECH")"
    click Atras
    wait_box >/dev/null
    wait_while_running 10 said "No se ha puesto en marcha el avance hacia atrás" ||
        fail "Orca did not read the failed write's message: $(cat "$SPEECH")"
    xdotool key Pause
    expect_writes 0x00 Adelante 0x00 0x00
    wait_while_running 5 no_message_box || fail "the box outlived its problem"
    "$XCLOSE" "$WID"
    expect_exit 0
    [ "$(said_times "Piloto avance adelante: ON")" = 1 ] && [ "$(said_times "Piloto avance adelante: OFF")" = 1 ] ||
        fail "a lamp's change was not said once: $(cat "$SPEECH")"
    echo "--- what Orca said"
    cat "$SPEECH"
    ;;
found-through-the-display)
    # No variable says so, but the display's root window names the accessibility bus, as
    # at-spi-bus-launcher puts it there when it starts the bus for the display: the console is
    # on that bus and tells its changes.
    screen_reader_runs
    address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
              awk -F'"' '/string/ {print $2}')
    [ -n "$address" ] || fail "the accessibility bus gave no address"
    xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$address"
    start_console_window
    wait_for 15 has_object "push button" "Avance adelante" || fail "the console is not on the accessibility bus: $(tree)"
    start_listening
    click Adelante
    expect_writes 0x00 Adelante
    wait_for 5 heard name label "Piloto avance adelante: ON" || fail "no change heard when Adelante started"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
no-bus-unless-wanted)
    # A session bus runs, but nothing says that accessibility is wanted: once the window is up and
    # has been used, the console has no D-Bus thread and is no client of the bus. A client that
    # stays on the bus shows that its clients are seen.
    setsid gdbus monitor --session --dest org.freedesktop.DBus >/dev/null &
    STARTED+=($!)
    witness=$!
    wait_for 10 eval 'bus_clients | grep -qx "$witness"' || fail "the bus's clients are not seen"
    start_console_window
    click Adelante
    click Paro
    expect_writes 0x00 Adelante 0x00
    console=$(console_pid)
    [ -n "$console" ] || fail "no console process"
    threads=$(cat /proc/"$console"/task/*/comm)
    ! grep -qx 'QDBusConnection' <<<"$threads" || fail "the console runs a D-Bus thread: $(paste -sd' ' <<<"$threads")"
    ! bus_clients | grep -qx "$console" || fail "the console is a client of the session bus"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
