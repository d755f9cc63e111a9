#!/usr/bin/env bash
# Where the system grants a real-time priority, the threads a press passes through run at the
# lowest one and the safety net's watchdog and writer one above, none of it inherited by what
# they start; where it does not, nothing changes and nothing is said. An interface thread that
# spins at its priority on the one core the console has still leaves the watchdog to stop the
# machine, and the system's limit on real-time CPU time then ends the console.
# Usage: priority.sh CASE
# Cases: granted-by-the-right by-the-limit
# Unsanitized cases: spinning-interface
source "$(dirname "$0")/lib.sh"

# "POLICY PRIORITY" of thread $1, as chrt names them ("SCHED_RR|SCHED_RESET_ON_FORK 1").
policy_of() {
    chrt -p "$1" | awk -F': ' '/policy/ {policy = $2} /priority/ {priority = $2} END {print policy, priority}'
}

# One line per thread of process $1: "NAME POLICY PRIORITY"; the main thread is named "main".
thread_policies() {
    local task name
    for task in /proc/"$1"/task/*; do
        name=$(cat "$task/comm")
        [ "${task##*/}" = "$1" ] && name=main
        echo "${name// /_} $(policy_of "${task##*/}")"
    done
}

# "SOFT HARD" of the real-time CPU time limit of process $1, in microseconds or "unlimited".
rttime_of() {
    awk '/^Max realtime timeout/ {print $4, $5}' "/proc/$1/limits"
}

RAISED='SCHED_RR|SCHED_RESET_ON_FORK 1'
WATCHER='SCHED_FIFO|SCHED_RESET_ON_FORK 2'

# Fails unless the interface thread and Qt's display reader of process $1 run at the interface's
# priority, exactly two threads (the net's) at the watchers', and every other at the normal one.
expect_raised() {
    local policies
    policies=$(thread_policies "$1")
    grep -qxF "main $RAISED" <<<"$policies" || fail "the interface thread is not raised: [$(paste -sd'|' <<<"$policies")]"
    grep -qxF "QXcbEventQueue $RAISED" <<<"$policies" ||
        fail "Qt's display reader is not raised: [$(paste -sd'|' <<<"$policies")]"
    for net in net-watchdog net-writer; do
        grep -qxF "$net $WATCHER" <<<"$policies" || fail "$net is not above the interface: [$(paste -sd'|' <<<"$policies")]"
    done
    [ "$(grep -cF " $WATCHER" <<<"$policies")" = 2 ] ||
        fail "not only the watchdog and the writer above the interface: [$(paste -sd'|' <<<"$policies")]"
    grep -vF -e " $RAISED" -e " $WATCHER" <<<"$policies" | grep -vq ' SCHED_OTHER 0$' &&
        fail "another thread runs at a raised policy: [$(paste -sd'|' <<<"$policies")]"
    [ "$(rttime_of "$1")" = "3000000 4000000" ] || fail "real-time CPU time limited to [$(rttime_of "$1")], not 3 s and 4 s"
}

expect_not_raised() {
    local policies
    policies=$(thread_policies "$1")
    grep -vq ' SCHED_OTHER 0$' <<<"$policies" && fail "a thread runs at a raised policy: [$(paste -sd'|' <<<"$policies")]"
    # The net's threads are there all the same, started at the normal policy.
    for net in net-watchdog net-writer; do
        grep -q "^$net " <<<"$policies" || fail "no $net thread: [$(paste -sd'|' <<<"$policies")]"
    done
    [ "$(rttime_of "$1")" = "$(rttime_of $$)" ] || fail "real-time CPU time limit changed to [$(rttime_of "$1")]"
}

# A motion and a stop, and the window's close: the console works as it would without a priority.
expect_works() {
    click Paro
    expect_writes 0x00 Adelante 0x00
    no_message_box || fail "a message box came up"
    "$XCLOSE" "$WID"
    expect_exit 0
    expect_writes 0x00 Adelante 0x00 0x00
}

# Whether the system grants this test's processes a real-time priority at all.
grants_real_time() {
    chrt -r 2 true 2>/dev/null
}

start_x

case "$1" in
granted-by-the-right)
    # The right to raise priorities (CAP_SYS_NICE, root's) grants it whatever the limit.
    grants_real_time || { echo "SKIP: no real-time priority is granted here"; exit 77; }
    RELAYSIM_REAL=$RELAYSIM
    printf '#!/bin/sh\nexec prlimit --rtprio=0 "%s" "$@"\n' "$RELAYSIM_REAL" >"$WORK/board-rtprio-0"
    chmod +x "$WORK/board-rtprio-0"
    RELAYSIM=$WORK/board-rtprio-0 start_moving
    expect_raised "$CONSOLE_PID"
    expect_works
    ;;
by-the-limit)
    # Without that right, the limit decides: the interface is raised only where the watchers'
    # priority above it is within the limit too.
    grants_real_time || { echo "SKIP: no real-time priority is granted here"; exit 77; }
    RELAYSIM_REAL=$RELAYSIM
    for row in "0 not" "1 not" "2 raised" "99 raised"; do
        read -r limit expected <<<"$row"
        if ! prlimit --rtprio="$limit" true 2>/dev/null; then
            # Above this shell's hard limit, without the right to raise it.
            echo "limit $limit: cannot be given here, not tried"
            continue
        fi
        printf '#!/bin/sh\nexec prlimit --rtprio=%s setpriv --bounding-set -sys_nice --inh-caps -sys_nice "%s" "$@"\n' \
            "$limit" "$RELAYSIM_REAL" >"$WORK/board-rtprio-$limit"
        chmod +x "$WORK/board-rtprio-$limit"
        BOARD_LOG=$WORK/board-$limit.log CONSOLE_ERR=$WORK/console-$limit.err
        RELAYSIM=$WORK/board-rtprio-$limit start_moving
        if [ "$expected" = raised ]; then
            expect_raised "$CONSOLE_PID"
        else
            expect_not_raised "$CONSOLE_PID"
        fi
        expect_works
        echo "limit $limit: $expected"
    done
    ;;
spinning-interface)
    # The interface thread spins at its real-time priority on the one core the console is left:
    # the watchdog, above it, still puts 0 on the port within its 2 s for a loop that has not come
    # round, and the system's limit on real-time CPU time then ends the console, leaving the core
    # to everything else: at 3 s by SIGXCPU, or where the parent left SIGXCPU ignored, at 4 s by
    # SIGKILL.
    grants_real_time || { echo "SKIP: no real-time priority is granted here"; exit 77; }
    # The board answers the console's writes from a process of the normal policy, where the real
    # port would answer on the writing thread itself: it needs a core besides the console's.
    [ "$(nproc)" -ge 2 ] || { echo "SKIP: the board needs a core besides the console's"; exit 77; }
    last_write_is_zero() { [ "$(writes | awk '{print $NF}')" = 0x00 ] && [ "$(write_count)" -ge 3 ]; }
    for row in "answered 152 24" "ignored 137 9"; do
        read -r xcpu status signal <<<"$row"
        BOARD_LOG=$WORK/board-$xcpu.log CONSOLE_ERR=$WORK/console-$xcpu.err
        export INTERFACE_SPIN_FILE=$WORK/spin-$xcpu
        options=()
        [ "$xcpu" = ignored ] && options=(--ignore XCPU)
        LD_PRELOAD=$INTERFACE_SPIN start_moving "${options[@]}"
        [ "$(policy_of "$CONSOLE_PID")" = "$RAISED" ] || fail "the interface thread is not raised: $(policy_of "$CONSOLE_PID")"
        core=$(taskset -c -p "$CONSOLE_PID" | sed 's/.*: //; s/.*[,-]//')
        taskset -a -c -p "$core" "$CONSOLE_PID" >/dev/null
        touch "$INTERFACE_SPIN_FILE"
        wait_while_running 5 test -s "$INTERFACE_SPIN_FILE.started" || fail "the interface thread did not begin to spin"
        spun=$(cat "$INTERFACE_SPIN_FILE.started")
        wait_for 10 last_write_is_zero || fail "relays got [$(writes)]: no 0x00 after the interface began to spin"
        zero_at=$(grep '^write ' "$BOARD_LOG" | tail -n1 | awk '{print $NF}')
        took=$(awk -v a="$spun" -v b="$zero_at" 'BEGIN {printf "%.2f", b - a}')
        # The watchdog's 2 s, its look each tenth of a second and the board's answer, and before
        # the limit's end at 3 s, which would put its own 0 on the port.
        awk -v t="$took" -v s="$SLOWNESS" 'BEGIN {exit !(t <= 2.6 * s)}' ||
            fail "SIGXCPU $xcpu: the 0x00 came $took s after the interface began to spin: not the watchdog's"
        echo "SIGXCPU $xcpu: the watchdog's 0x00 came $took s after the interface began to spin"
        expect_exit "$status"
        grep -qx "signal $signal" "$BOARD_LOG" ||
            fail "SIGXCPU $xcpu: the board did not see the console end by signal $signal: $(tail -n3 "$BOARD_LOG")"
        expect_writes 0x00 Adelante 0x00
    done
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
