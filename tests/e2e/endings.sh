#!/usr/bin/env bash
# Every ending a program can answer leaves the relays off: the system's requests to end, a lost
# display, a crash, a suspend from the terminal; and a stop that nothing can cancel. The ending
# no program can answer (SIGKILL) leaves the port as it was, and the board says so.
# Usage: endings.sh CASE
# Cases: TERM INT HUP QUIT USR1 USR2 ALRM VTALRM PROF PWR IO STKFLT RTMIN RTMIN+7 RTMAX BUS FPE ILL
# Cases: TRAP SYS XCPU XFSZ TTIN TTOU PIPE-on-a-gone-reader blocked-by-the-parent
# Cases: TERM-blocked-by-the-parent HUP-ignored-by-the-parent TERM-after-1000-TSTP gone-then-SEGV
# Cases: gone-then-display-lost SEGV-on-another-thread-during-a-slow-write TERM-with-box-open
# Cases: TERM-twice TERM-during-failed-close TERM-during-start TERM-at-start-up-message display-lost
# Cases: SEGV ABRT KILL suspend suspend-when-the-stop-fails stop-slides-off
# Cases: SEGV-with-the-net-write-failing display-lost-with-the-net-write-failing
source "$(dirname "$0")/lib.sh"

is_running() {
    ! is_stopped "$1"
}

# Whether the console's main thread is inside a request to the port: the testbed's library
# answers it with every signal of the thread blocked.
inside_a_write() {
    [ "$(awk '/^SigBlk:/ {print $2}' "/proc/$CONSOLE_PID/task/$CONSOLE_PID/status")" != 0000000000000000 ]
}

# A thread of the console other than the main one that would take signal $1 at once.
other_thread_taking() {
    local bit=$((1 << ($1 - 1))) task blocked
    for task in /proc/"$CONSOLE_PID"/task/*; do
        [ "${task##*/}" = "$CONSOLE_PID" ] && continue
        blocked=$(awk '/^SigBlk:/ {print $2}' "$task/status")
        if (( (0x$blocked & bit) == 0 )); then echo "${task##*/}"; return 0; fi
    done
    return 1
}

last_write_is_zero() {
    [ "$(writes | awk '{print $NF}')" = 0x00 ]
}

ended_by() {
    wait_for 10 grep -qx "$1" "$BOARD_LOG" || fail "the board did not see the console end by «$1»: $(tail -n3 "$BOARD_LOG")"
}

start_x

case "$1" in
TERM | INT | HUP | QUIT)
    start_moving
    kill -"$1" "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ended_by "exit 0"
    ;;
USR1 | USR2 | ALRM | VTALRM | PROF | PWR | IO | STKFLT | RTMIN | RTMIN+7 | RTMAX)
    # Every other signal whose default would end the console is a request to end: the window's
    # close handling runs.
    start_moving
    kill -s "$1" "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ended_by "exit 0"
    ;;
SEGV | ABRT | BUS | FPE | ILL | TRAP | SYS | XCPU | XFSZ)
    # Faults and limits: the net's 0, then death by the same signal.
    start_moving
    kill -"$1" "$CONSOLE_PID"
    number=$(kill -l "$1")
    expect_exit $((128 + number))
    expect_writes 0x00 Adelante 0x00
    ended_by "signal $number"
    # The net's 0 reached the port: no word of relays left on.
    grep -qF "no ha podido apagar los relés" "$CONSOLE_ERR" && fail "a net that wrote its 0 says it did not: $(cat "$CONSOLE_ERR")"
    ;;
SEGV-with-the-net-write-failing)
    # The net's own 0 is refused: the crash still ends the console, and its terminal says that
    # the relays were not switched off and what to do, in the boxes' words.
    start_moving --fault write-fails=3
    kill -SEGV "$CONSOLE_PID"
    expect_exit 139
    expect_writes 0x00 Adelante
    grep -q '^refused 3 0x00' "$BOARD_LOG" || fail "the net did not try its 0: $(cat "$BOARD_LOG")"
    grep -qxF "control-grua: El programa ha fallado y no ha podido apagar los relés: el 0 no ha llegado al puerto." \
        "$CONSOLE_ERR" || fail "the crash said nothing of the relays: $(cat "$CONSOLE_ERR")"
    grep -A1 -F "El programa ha fallado" "$CONSOLE_ERR" | tail -n1 | grep -qxF \
        "La máquina puede seguir en marcha: pulse la parada de emergencia. No la desenclave hasta que un PARO haya llegado al puerto o se haya desconectado la placa de relés." ||
        fail "the crash's line does not say what to do now: $(cat "$CONSOLE_ERR")"
    ;;
TTIN | TTOU)
    # A console in the background that uses its terminal is stopped: the stop comes first.
    start_moving
    kill -"$1" "$CONSOLE_PID"
    wait_for 5 is_stopped "$CONSOLE_PID" || fail "the console was not suspended"
    expect_writes 0x00 Adelante 0x00
    kill -CONT "$CONSOLE_PID"
    wait_for 5 is_running "$CONSOLE_PID" || fail "the console did not go on"
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
PIPE-on-a-gone-reader)
    # Standard error is a pipe whose reader has gone (a journal restarted, a `| tee` ended): the
    # message of a failed write cannot reach it, and that is no ending. The box still shows it.
    export XDG_RUNTIME_DIR=$WORK/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkfifo "$WORK/gone-reader"
    exec 5<>"$WORK/gone-reader"
    CONSOLE_STDERR=$WORK/gone-reader start_moving --fault write-fails=3
    exec 5<&-
    click Atras
    wait_box >/dev/null
    [ "$(pgrep -P "$SIM_PID")" = "$CONSOLE_PID" ] || fail "the console ended: $(tail -n1 "$BOARD_LOG")"
    kill -TERM "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ;;
blocked-by-the-parent)
    # Started with TERM, INT, TSTP and SEGV blocked by its parent, the console answers each.
    start_moving --block TERM --block INT --block TSTP --block SEGV
    kill -TSTP "$CONSOLE_PID"
    wait_for 5 is_stopped "$CONSOLE_PID" || fail "the console was not suspended"
    expect_writes 0x00 Adelante 0x00
    kill -CONT "$CONSOLE_PID"
    click Atras
    expect_writes 0x00 Adelante 0x00 Atras
    kill -SEGV "$CONSOLE_PID"
    expect_exit 139
    expect_writes 0x00 Adelante 0x00 Atras 0x00
    ;;
TERM-blocked-by-the-parent)
    start_moving --block TERM --block INT --block TSTP --block SEGV
    kill -TERM "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ;;
HUP-ignored-by-the-parent)
    # Started as `nohup` starts it: a hangup changes nothing, the console runs on.
    start_moving --ignore HUP
    kill -HUP "$CONSOLE_PID"
    click Atras 2>/dev/null || fail "the console ended on the hangup: $(tail -n1 "$BOARD_LOG")"
    expect_writes 0x00 Adelante Atras
    kill -TERM "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante Atras 0x00
    ;;
TERM-after-1000-TSTP)
    # A burst of requests to suspend fills the signal channel; the request to end that follows
    # is not lost. The burst comes while the user-interface thread waits in a slow write, so
    # the console's other threads take the signals and nothing reads the channel meanwhile.
    # The console stops at the first request it acts on; it is let go on until it has ended.
    start_moving --fault slow-write=3
    click Atras
    wait_for 5 inside_a_write || fail "the console never waited in the slow write"
    for _ in $(seq 1000); do kill -TSTP "$CONSOLE_PID" 2>/dev/null || break; done
    kill -TERM "$CONSOLE_PID"
    for _ in $(seq 100); do
        has_ended "$SIM_PID" && break
        kill -CONT "$CONSOLE_PID" 2>/dev/null || true
        sleep 0.1
    done
    expect_exit 0
    last_write_is_zero || fail "relays got [$(writes)], the last is not 0x00"
    ended_by "exit 0"
    ;;
gone-then-SEGV | gone-then-display-lost)
    # The port went away at the third write and is back for the fourth: the console gave it up.
    # An ending the net answers opens it afresh and puts 0 on it.
    start_moving --fault gone-between=3:3
    click Atras
    wait_box >/dev/null
    wait_for 5 grep -q '^release$' "$BOARD_LOG" || fail "the console did not give the port up"
    if [ "$1" = gone-then-SEGV ]; then
        kill -SEGV "$CONSOLE_PID"
        expect_exit 139
    else
        kill -KILL "$(cat "$WORK/xvfb.pid")"
        expect_exit 1
    fi
    expect_writes 0x00 Adelante 0x00
    ;;
SEGV-on-another-thread-during-a-slow-write)
    # A crash on another thread while the user-interface thread waits in a motion's write: the
    # motion's byte lands, and the net's 0 comes after it.
    start_moving --fault slow-write=3
    click Atras
    wait_for 5 inside_a_write || fail "the console never waited in the slow write"
    thread=$(other_thread_taking 11) || fail "no other thread of the console takes SIGSEGV"
    "$TGKILL" "$CONSOLE_PID" "$thread" 11
    expect_exit 139
    expect_writes 0x00 Adelante Atras 0x00
    ;;
TERM-with-box-open)
    # The third write fails: its message box is open when the request comes.
    start_moving --fault write-fails=3
    click Atras
    box=$(wait_box)
    kill -TERM "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    grep -q '^refused 3 0x3C' "$BOARD_LOG" || fail "the failed write is not in the log"
    ;;
TERM-twice)
    # A second request while the all-off is under way changes nothing. The all-off is held in a
    # slow write, so the console is still there for the second and third requests.
    start_moving --fault slow-write=3
    kill -TERM "$CONSOLE_PID"
    wait_for 5 inside_a_write || fail "the console never began the all-off"
    kill -INT "$CONSOLE_PID"; kill -HUP "$CONSOLE_PID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00
    ;;
TERM-during-failed-close)
    # The all-off at close failed and says so: a request to end now ends the console without
    # running the close handling a second time.
    start_console_window --fault write-fails=2
    "$XCLOSE" "$WID"
    box=$(wait_box)
    kill -TERM "$(console_pid)"
    expect_exit 1
    expect_writes 0x00
    [ "$(grep -c '^refused ' "$BOARD_LOG")" = 1 ] || fail "the close handling ran again: $(cat "$BOARD_LOG")"
    ;;
TERM-during-start)
    # Asked to end while the window is being created: its all-off is made, the window is never
    # shown, and the close handling makes the second all-off.
    start_console --fault slow-write=1
    wait_for 10 grep -q '^claim$' "$BOARD_LOG" || fail "the console never took the port"
    CONSOLE_PID=$(console_pid)
    kill -TERM "$CONSOLE_PID"
    expect_exit 1
    expect_writes 0x00 0x00
    [ -z "$(visible_window "$CONSOLE_TITLE")" ] || fail "the window was shown"
    ;;
TERM-at-start-up-message)
    # The start-up all-off failed and its message is open: a request to end ends the console.
    start_console --fault write-fails=1
    box=$(wait_box)
    kill -TERM "$(console_pid)"
    expect_exit 1
    expect_writes
    ;;
display-lost)
    start_moving
    kill -KILL "$(cat "$WORK/xvfb.pid")"
    expect_exit 1
    expect_writes 0x00 Adelante 0x00
    ;;
display-lost-with-the-net-write-failing)
    # The exit hook's 0 is refused: the terminal says what did not happen, then what to do now,
    # as the boxes say it for a stop that did not reach the port.
    start_moving --fault write-fails=3
    kill -KILL "$(cat "$WORK/xvfb.pid")"
    expect_exit 1
    expect_writes 0x00 Adelante
    grep -A1 -xF "control-grua: No se han podido apagar los relés al terminar: el 0 no ha llegado al puerto." \
        "$CONSOLE_ERR" | tail -n1 | grep -qxF \
        "La máquina puede seguir en marcha: pulse la parada de emergencia. No la desenclave hasta que un PARO haya llegado al puerto o se haya desconectado la placa de relés." ||
        fail "the end of the run does not say what did not happen and what to do: $(cat "$CONSOLE_ERR")"
    ;;
KILL)
    # Nothing can act on SIGKILL: the port keeps the last byte, and the board tells the truth.
    start_moving
    kill -KILL "$CONSOLE_PID"
    expect_exit 137
    expect_writes 0x00 Adelante
    ended_by "signal 9"
    ;;
suspend)
    start_moving
    kill -TSTP "$CONSOLE_PID"
    wait_for 5 is_stopped "$CONSOLE_PID" || fail "the console was not suspended"
    expect_writes 0x00 Adelante 0x00
    kill -CONT "$CONSOLE_PID"
    wait_for 5 is_running "$CONSOLE_PID" || fail "the console did not go on"
    shot=$(screenshot resumed)
    # shellcheck disable=SC2046
    [ "$(pixel "$shot" $(on_screen "${LAMP[Adelante]}"))" = "#ABABAB" ] || fail "a lamp is lit after the stop"
    click Atras
    expect_writes 0x00 Adelante 0x00 Atras
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
suspend-when-the-stop-fails)
    # Ctrl+Z whose stop does not reach the relays: the console is not suspended, says so, and
    # its stops go on working; once a stop has gone through, the next Ctrl+Z suspends it.
    start_moving --fault write-fails=3
    kill -TSTP "$CONSOLE_PID"
    wait_while_running 5 grep -qF "no se ha suspendido" "$CONSOLE_ERR" ||
        fail "the console did not say that it was not suspended: $(cat "$CONSOLE_ERR")"
    settle
    is_running "$CONSOLE_PID" || fail "the console was suspended although its stop failed"
    grep -q '^refused ' "$BOARD_LOG" || fail "the board refused no write: $(cat "$BOARD_LOG")"
    click Paro
    expect_writes 0x00 Adelante 0x00
    kill -TSTP "$CONSOLE_PID"
    wait_for 5 is_stopped "$CONSOLE_PID" || fail "the console was not suspended once a stop had gone through"
    expect_writes 0x00 Adelante 0x00 0x00
    kill -CONT "$CONSOLE_PID"
    ;;
stop-slides-off)
    # A stop acts on the press: sliding off before the release still stops, once.
    start_moving
    # shellcheck disable=SC2086
    xdotool mousemove --window "$WID" ${AT[Paro]} mousedown 1
    expect_writes 0x00 Adelante 0x00
    xdotool mousemove --window "$WID" 360 20 mouseup 1
    expect_writes 0x00 Adelante 0x00
    # A motion slid off before the release does nothing.
    # shellcheck disable=SC2086
    xdotool mousemove --window "$WID" ${AT[Atras]} mousedown 1
    xdotool mousemove --window "$WID" 360 20 mouseup 1
    expect_writes 0x00 Adelante 0x00
    "$XCLOSE" "$WID"
    expect_exit 0
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
