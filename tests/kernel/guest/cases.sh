#!/bin/sh
# shellcheck disable=SC2086 # OPERATOR, STRANGER and CONSOLE_ARGS are split on purpose
# Runs, inside the emulated PC, the rows of the case table that belong to one boot, in order.
# Usage: cases.sh BOOT TABLE
# Reports each row as "ROW name — what must hold", what the row saw (indented) and
# "CASE name PASS" or "CASE name FAIL", and "END BOOT" once every row has run.
#
# The console is stood in for by relay-console, which drives the project's relay output; the
# register is read back by peek-register, which uses none of it.

PORT=/dev/parport0
DEVICES=/proc/sys/dev/parport/parport0/devices
LP_GROUP=7            # group lp, as on Debian
# as-user's arguments, split where they are used
OPERATOR="1000 1000 $LP_GROUP --" # an unprivileged user in group lp
STRANGER="1001 1001 --"           # an unprivileged user outside it
MODULES=/modules
CONSOLE_ARGS=
PEEK_AT= # the address peek-register reads, 0x378 unless set
ROW_TIME_LIMIT=30

fail() {
    echo "FAIL: $*"
    exit 1
}

note() {
    echo "$*"
}

# --- Modules. Loading ppdev makes /dev/parport0; it is given to group lp as Debian's udev does.

loaded() {
    grep -q "^$1 " /proc/modules
}

load() {
    for module in "$@"; do
        loaded "$module" || insmod "$MODULES/$module.ko" || fail "insmod $module"
    done
    if [ -e "$PORT" ]; then
        chgrp "$LP_GROUP" "$PORT" && chmod 660 "$PORT" || fail "cannot give $PORT to group lp"
    fi
}

unload() {
    for module in "$@"; do
        if loaded "$module"; then rmmod "$module" || fail "rmmod $module"; fi
    done
}

drivers_loaded() {
    unload lp
    load parport parport_pc ppdev
}

no_parport_modules() {
    unload lp ppdev parport_pc parport
}

# --- Consoles. Each one reads its steps from a fifo that a sleeping writer keeps open, and
# answers one line per step in its output file; what it says on its terminal goes to NAME.err.

# console_start NAME [as-user UID GID [GROUPS] --]; the console's own arguments in CONSOLE_ARGS.
console_start() {
    name=$1
    shift
    rm -f "/tmp/$name.in"
    mkfifo "/tmp/$name.in"
    : >"/tmp/$name.out"
    sleep 100000 >"/tmp/$name.in" &
    echo $! >"/tmp/$name.writer"
    if [ $# -gt 0 ]; then
        as-user "$@" relay-console $CONSOLE_ARGS <"/tmp/$name.in" >"/tmp/$name.out" 2>"/tmp/$name.err" &
    else
        relay-console $CONSOLE_ARGS <"/tmp/$name.in" >"/tmp/$name.out" 2>"/tmp/$name.err" &
    fi
    echo $! >"/tmp/$name.pid"
    cat "/tmp/$name.writer" "/tmp/$name.pid" >>/tmp/started
}

# console_send NAME STEP: sets ANSWER to the console's answer; fails after 10 s without one.
console_send() {
    kill -0 "$(cat "/tmp/$1.pid")" 2>/dev/null || fail "$1 is no longer running: $(cat "/tmp/$1.out" "/tmp/$1.err")"
    expected=$(($(wc -l <"/tmp/$1.out") + 1))
    echo "$2" >"/tmp/$1.in"
    tries=0
    while [ "$(wc -l <"/tmp/$1.out")" -lt "$expected" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || fail "$1: no answer to «$2» in 10 s: $(cat "/tmp/$1.out")"
        usleep 50000
    done
    ANSWER=$(sed -n "${expected}p" "/tmp/$1.out")
    note "$1: $2 -> $ANSWER"
}

# expect_written NAME BYTE
expect_written() {
    console_send "$1" "write $2"
    case "$ANSWER" in
    "ok $2 "*) ;;
    *) fail "$1: the write of $2 was refused" ;;
    esac
}

# expect_refused NAME BYTE FRAGMENT...: refused at once, with a message saying each fragment.
expect_refused() {
    name=$1
    console_send "$name" "write $2"
    shift 2
    case "$ANSWER" in
    "refused in "*) ;;
    *) fail "$name: the write was not refused" ;;
    esac
    ms=${ANSWER#refused in }
    ms=${ms%% ms:*}
    [ "$ms" -lt 1000 ] || fail "$name: the refusal took $ms ms"
    for fragment in "$@"; do
        case "$ANSWER" in
        *"$fragment"*) ;;
        *) fail "$name: the message does not say «$fragment»" ;;
        esac
    done
}

# console_end NAME STATUS: the normal end, with the exit status expected.
console_end() {
    console_send "$1" end
    [ "$ANSWER" = ended ] || fail "$1: did not end"
    kill "$(cat "/tmp/$1.writer")" 2>/dev/null
    wait "$(cat "/tmp/$1.pid")"
    status=$?
    [ "$status" = "$2" ] || fail "$1: exit status $status, expected $2"
}

# console_signal NAME SIGNAL: ends the console from outside and waits for it.
console_signal() {
    pid=$(cat "/tmp/$1.pid")
    kill "-$2" "$pid"
    wait "$pid" 2>/dev/null
    status_seen=$?
    note "$1: ended by SIG$2 (status $status_seen)"
    kill "$(cat "/tmp/$1.writer")" 2>/dev/null
}

# Newest first: a console still waiting for the port goes before the one that holds it.
stop_every_console() {
    [ -e /tmp/started ] || return 0
    for pid in $(tac /tmp/started); do
        kill -9 "$pid" 2>/dev/null
    done
    rm -f /tmp/started /tmp/*.pid /tmp/*.writer
}

# --- The register, read without the code under test.

# expect_register BYTE [inb | ppdev]: inb reads it as root at any time; ppdev only once the port
# is free, and so also proves that it is.
expect_register() {
    way=${2:-inb}
    if [ "$way" = inb ]; then
        seen=$(peek-register inb $PEEK_AT 2>&1)
    else
        seen=$(peek-register ppdev "$PORT" 2>&1)
    fi
    [ "$seen" = "$1" ] || fail "the data register holds $seen, expected $1 (read by $way)"
    note "register: $seen (read by $way)"
}

# remember_register UNLIKE: notes the register in BEFORE. It must differ from the byte UNLIKE
# that the row then tries, or the row could not tell whether that byte got there.
remember_register() {
    BEFORE=$(peek-register inb $PEEK_AT 2>&1)
    [ "$BEFORE" != "$1" ] || fail "the register already holds $1: the row must try another byte"
    note "register before: $BEFORE"
}

# expect_holder NAME: the device the kernel says has the port claimed now.
expect_holder() {
    active=$(cat "$DEVICES/active" 2>&1)
    [ "$active" = "$1" ] || fail "the port is claimed by «$active», expected «$1»"
}

# --- The rows.

case_direct_io_as_root() {
    no_parport_modules
    console_start console
    expect_written console 0x33
    expect_register 0x33
    expect_written console 0x3C
    expect_register 0x3C
    console_end console 0 # with a motion on: the exit hook writes the 0
    expect_register 0x00
}

case_direct_io_unprivileged() {
    no_parport_modules
    remember_register 0x8C
    console_start console $STRANGER
    expect_refused console 0x8C "0x378" "ioperm" "(EPERM)" "CAP_SYS_RAWIO" "grupo lp"
    expect_register "$BEFORE"
    console_end console 0
}

# Why the console must start no process once it holds the port directly: the right passes to
# every child, through fork and across exec.
case_io_permission_passes_to_children() {
    no_parport_modules
    report=$(child-report hold 2>&1)
    echo "$report" | sed 's/^/child-report hold: /'
    echo "$report" | grep -qx "fork and exec: ended with status 0" || fail "the child that ran a program could not read the port"
    echo "$report" | grep -qx "fork: ended with status 0" || fail "the forked child could not read the port"
    [ "$(echo "$report" | grep -c '^read 0x')" = 2 ] || fail "not both children read the port"
}

# Securebits 0xEF: root gains nothing through exec (NOROOT), nor keeps or raises capabilities
# across a change of user (NO_SETUID_FIXUP, KEEP_CAPS, NO_CAP_AMBIENT_RAISE), each bit locked.
case_direct_io_starts_no_process() {
    no_parport_modules
    console_start console
    expect_written console 0x33
    console_send console start-child
    none=0000000000000000
    [ "$ANSWER" = "spawn: refused (EPERM); fork: refused (EPERM); exec: refused (EPERM); thread: CapPrm $none CapEff $none CapBnd $none NoNewPrivs 1 Seccomp 2 Securebits 0xEF" ] ||
        fail "a process could be started, or the thread holds something"
    expect_written console 0x00
    expect_register 0x00
    console_end console 0
}

case_ppdev_not_loaded() {
    unload lp ppdev
    load parport parport_pc
    remember_register 0x33
    console_start console
    expect_refused console 0x33 "/dev/parport0" "(ENOENT)" "modprobe ppdev"
    # As root direct I/O would have worked: the register proves it was not tried.
    expect_register "$BEFORE"
    load ppdev
    expect_written console 0x33
    expect_register 0x33
    console_end console 0
}

case_printer_driver_holds_the_port() {
    load parport parport_pc ppdev lp
    remember_register 0x8C
    console_start console
    expect_refused console 0x8C "PPCLAIM" "(ENXIO)" "controlador de impresora del núcleo (lp)" "modprobe -r lp"
    expect_register "$BEFORE"
    unload lp
    expect_written console 0x8C
    expect_register 0x8C
    console_end console 0
}

case_writes_read_back() {
    drivers_loaded
    console_start console
    for byte in 0x33 0x3C 0x00; do
        expect_written console $byte
        expect_register $byte
        expect_holder ppdev0
    done
    console_end console 0
}

case_second_console_refused() {
    drivers_loaded
    console_start first
    expect_written first 0x33
    console_start second
    expect_refused second 0x3C "PPCLAIM" "(ENXIO)" "otra consola abierta (ppdev0)" "Cierre la otra consola"
    expect_register 0x33
    expect_written first 0x3C
    expect_register 0x3C
    expect_holder ppdev0
    console_end first 0
    console_end second 0
}

case_user_in_group_lp() {
    drivers_loaded
    console_start console $OPERATOR
    expect_written console 0x33
    expect_register 0x33
    expect_written console 0x00
    expect_register 0x00
    console_end console 0
}

case_user_outside_group_lp() {
    drivers_loaded
    remember_register 0x8C
    console_start console $STRANGER
    expect_refused console 0x8C "/dev/parport0" "Permiso denegado (EACCES)" "grupo lp" "adduser"
    expect_register "$BEFORE"
    console_end console 0
}

case_root_says_so() {
    drivers_loaded
    console_start console
    expect_written console 0x00
    expect_written console 0x33
    expect_written console 0x00
    console_end console 0
    [ "$(grep -c 'Se ha iniciado como administrador (root)' /tmp/console.err)" = 1 ] ||
        fail "the console started as root did not say so once: $(cat /tmp/console.err)"
    console_start user $OPERATOR
    expect_written user 0x00
    console_end user 0
    grep -q 'administrador' /tmp/user.err && fail "a console started as a user says it runs as root: $(cat /tmp/user.err)"
    return 0
}

case_normal_end() {
    drivers_loaded
    console_start console
    expect_written console 0x00 # the start-up all-off
    expect_written console 0x33 # a motion
    expect_register 0x33
    expect_written console 0x00 # the all-off at close
    console_end console 0
    expect_register 0x00 ppdev
}

case_exit_while_moving() {
    drivers_loaded
    console_start console
    expect_written console 0x33
    console_end console 0
    expect_register 0x00 ppdev
}

case_crash_while_moving() {
    drivers_loaded
    console_start console
    expect_written console 0x3C
    console_signal console SEGV
    expect_register 0x00 ppdev
}

# Every fault and limit the crash net answers, each in a console of its own, on ppdev: the 0 of
# the net reaches the data register before the console dies by the signal.
case_every_fault_while_moving() {
    drivers_loaded
    # With each signal's number on x86: the shell reports a death by signal N as 128 + N.
    for entry in SEGV:11 BUS:7 FPE:8 ILL:4 ABRT:6 TRAP:5 SYS:31 XCPU:24 XFSZ:25; do
        signal=${entry%:*}
        console_start console
        expect_written console 0x33
        console_signal console "$signal"
        [ "$status_seen" = $((128 + ${entry#*:})) ] ||
            fail "SIG$signal: the console ended with status $status_seen, not by the signal"
        expect_register 0x00 ppdev
    done
}

# The crash net by direct I/O: only the thread granted the port can write it, and it does.
case_direct_io_crash_while_moving() {
    no_parport_modules
    console_start console
    expect_written console 0x33
    expect_register 0x33
    console_signal console SEGV
    expect_register 0x00
}

# The same crash on a thread that has no port access (started before the first write): it hands
# the crash over to the granted thread, whose handler writes the 0, and the process dies by it.
case_direct_io_crash_on_a_thread_without_access() {
    no_parport_modules
    console_start console
    expect_written console 0x33
    expect_register 0x33
    pid=$(cat /tmp/console.pid)
    echo crash-on-an-early-thread >/tmp/console.in
    wait "$pid" 2>/dev/null
    status_seen=$?
    kill "$(cat /tmp/console.writer)" 2>/dev/null
    [ "$status_seen" = $((128 + 11)) ] || fail "the console ended with status $status_seen, not by SIGSEGV"
    expect_register 0x00
}

# wait_register BYTE SECONDS [inb | ppdev]: the data register comes to hold BYTE within SECONDS.
wait_register() {
    tries=0
    while [ "$(peek-register "${3:-inb}" $PEEK_AT 2>&1)" != "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le $(($2 * 20)) ] || fail "the data register holds $(peek-register "${3:-inb}" $PEEK_AT 2>&1) after $2 s, expected $1"
        usleep 50000
    done
    note "register: $1 after $((tries * 50)) ms (read by ${3:-inb})"
}

# An event loop that stops coming round while a motion runs: the watchdog puts 0 on the port
# within its bound (2 s, looked at ten times a second), by the kernel's driver...
case_hang_while_moving() {
    drivers_loaded
    console_start console
    expect_written console 0x3C
    expect_register 0x3C
    console_send console loop-alive
    [ "$ANSWER" = watched ] || fail "the loop was not watched"
    wait_register 0x00 5
    console_end console 0
}

# ... and by direct I/O, from the watchdog's own thread.
case_direct_io_hang_while_moving() {
    no_parport_modules
    console_start console
    expect_written console 0x33
    expect_register 0x33
    console_send console loop-alive
    [ "$ANSWER" = watched ] || fail "the loop was not watched"
    wait_register 0x00 5
    console_end console 0
}

case_relays_off_after_probe() {
    no_parport_modules
    load parport parport_pc
    remember_register 0x00
    load ppdev
    relays-off || fail "relays-off ended with status $?"
    expect_register 0x00 ppdev
}

case_sigkill() {
    drivers_loaded
    console_start console
    expect_written console 0x33
    expect_written console 0x3C
    console_signal console KILL
    expect_register 0x3C ppdev
}

case_sigterm() {
    drivers_loaded
    console_start console
    expect_written console 0x33
    console_signal console TERM
    expect_register 0x00 ppdev
}

case_lockdown_direct_io_refused() {
    grep -q '\[integrity\]' /sys/kernel/security/lockdown || fail "the kernel is not locked down"
    no_parport_modules
    console_start console
    expect_refused console 0x33 "0x378" "ioperm" "(EPERM)" "Secure Boot"
    console_end console 0
}

case_lockdown_ppdev_works() {
    drivers_loaded
    console_start console
    expect_written console 0x3C
    expect_holder ppdev0
    # inb is refused under lockdown too: the port is read through ppdev once it is free again,
    # after an ending that writes nothing more.
    console_signal console KILL
    expect_register 0x3C ppdev
}


# The port unbound from its driver while the console holds it, as a driver reload or a card's
# removal does: ppdev answers every call with success from then on, so only the kernel's
# listing tells. The stop after it is refused; rebound, the port comes back under another
# number and the next write finds it by its address.
case_unbound_while_held() {
    drivers_loaded
    console_start console
    expect_written console 0x33
    expect_register 0x33
    pnp=$(ls /sys/bus/pnp/drivers/parport_pc | grep -m1 '^[0-9][0-9]:[0-9][0-9]$')
    [ -n "$pnp" ] || fail "parport_pc drives no PnP device here"
    note "unbinding $pnp"
    echo "$pnp" >/sys/bus/pnp/drivers/parport_pc/unbind || fail "cannot unbind $pnp"
    note "listed now: $(ls /proc/sys/dev/parport 2>&1 | tr '\n' ' ')"
    note "base-addr: $(cat /proc/sys/dev/parport/parport0/base-addr 2>&1 | tr '\t\n' '  ')"
    note "bound: $(ls /sys/bus/pnp/drivers/parport_pc 2>&1 | tr '\n' ' ')"
    note "devices: $(ls /proc/sys/dev/parport/parport0/devices 2>&1 | tr '\n' ' ')"
    expect_refused console 0x00 "No se han podido apagar los relés: el puerto paralelo 0x378 ya no está disponible" \
        "/dev/parport0 ya no figura en /proc/sys/dev/parport"
    expect_register 0x33
    echo "$pnp" >/sys/bus/pnp/drivers/parport_pc/bind || fail "cannot bind $pnp again"
    listed=$(grep -l '^888' /proc/sys/dev/parport/parport*/base-addr | head -n1)
    note "rebound as: $listed"
    expect_written console 0x00
    expect_register 0x00
    console_end console 0
}

# A kernel driver loaded while the console holds the port by direct I/O: its probe writes the
# register, and the next motion is refused; the stop still goes out.
case_driver_loaded_under_direct_io() {
    no_parport_modules
    console_start console
    expect_written console 0x33
    load parport parport_pc
    note "register after the probe: $(peek-register inb)"
    expect_refused console 0x3C "el núcleo ha tomado el puerto paralelo 0x378" "Cierre la consola y ábrala de nuevo"
    expect_written console 0x00
    expect_register 0x00
    console_end console 0
    no_parport_modules
}

# Root after direct I/O: the console holds the port and nothing of root's. It creates no file
# in a folder that only root may write.
case_direct_io_leaves_root() {
    no_parport_modules
    mkdir -p /tmp/root-only && chmod 755 /tmp/root-only
    console_start console
    expect_written console 0x33
    console_send console "create /tmp/root-only/back-to-root"
    [ "$ANSWER" = "refused (EACCES)" ] || fail "the console could create a file in root's folder"
    [ -e /tmp/root-only/back-to-root ] && fail "the file is there"
    uid=$(awk '/^Uid:/ {print $2, $3, $4}' "/proc/$(cat /tmp/console.pid)/status")
    note "uids: $uid"
    [ "$uid" = "65534 65534 65534" ] || fail "the console kept uid 0"
    expect_written console 0x00
    expect_register 0x00
    console_end console 0
}

# The only port of this PC is at 0x278. Without its modules, as root: the write to the empty
# 0x378 reads back 0xFF and is refused; nothing reaches the port at 0x278.
case_only_port_elsewhere_no_module() {
    no_parport_modules
    PEEK_AT=0x278
    remember_register 0x33
    console_start console
    expect_refused console 0x33 "en la dirección 0x378 no responde ningún puerto paralelo" "inb 0x378 tras escribir 0x33: 0xFF"
    expect_register "$BEFORE"
    console_end console 0
}

# With parport_pc the kernel lists parport0 at 0x278: refused, naming it, and no direct I/O.
case_only_port_elsewhere_listed() {
    drivers_loaded
    PEEK_AT=0x278
    remember_register 0x8C
    console_start console
    expect_refused console 0x8C "el sistema tiene el puerto paralelo parport0 en 0x278, no en 0x378" "--port 0x278"
    expect_register "$BEFORE"
    console_end console 0
}

# Set to 0x278, the console drives that port through the kernel, each write read back there.
case_port_option_elsewhere() {
    drivers_loaded
    PEEK_AT=0x278
    CONSOLE_ARGS="--port 0x278"
    console_start console
    for byte in 0x33 0x3C 0x00; do
        expect_written console $byte
        expect_register $byte
    done
    console_end console 0
}

# The power-on all-off as udev runs it, for the port the kernel added: it leaves a port at any
# other address than the configured one alone, and switches off the one the setting names, from
# the option or from /etc/control-grua.conf.
case_relays_off_follows_the_setting() {
    no_parport_modules
    load parport parport_pc ppdev
    PEEK_AT=0x278
    remember_register 0x00
    relays-off parport0 || fail "relays-off ended with status $? on a port that is not the relays'"
    expect_register "$BEFORE"
    relays-off --port 0x278 parport0 || fail "relays-off --port 0x278 ended with status $?"
    expect_register 0x00 ppdev
    # A motion left on the port, as a console killed while it ran leaves it.
    CONSOLE_ARGS="--port 0x278"
    console_start console
    expect_written console 0x3C
    console_signal console KILL
    expect_register 0x3C ppdev
    mkdir -p /etc && echo "puerto = 0x278" >/etc/control-grua.conf
    relays-off parport0 || fail "relays-off ended with status $? with the setting in /etc/control-grua.conf"
    rm -f /etc/control-grua.conf
    expect_register 0x00 ppdev
    relays-off --port 0x27A parport0
    status=$?
    [ "$status" = 2 ] || fail "relays-off took a bad address (status $status)"
}

# --- The table.

# One row in a process of its own, so that a row that hangs can be ended and the rest still run.
if [ "$1" = row ]; then
    "case_$(echo "$2" | tr - _)" && echo held >"/tmp/$2.result"
    exit 0
fi

boot=$1
table=$2
grep -v '^#' "$table" | while read -r row_boot name what; do
    [ "$row_boot" = "$boot" ] || continue
    echo "ROW $name — $what"
    started=$(date +%s)
    timeout -s KILL "$ROW_TIME_LIMIT" sh "$0" row "$name" </dev/null >/tmp/row.log 2>&1
    status=$?
    stop_every_console
    sed 's/^/    /' /tmp/row.log
    [ "$status" = 137 ] && echo "    FAIL: ended after $ROW_TIME_LIMIT s"
    if [ -s "/tmp/$name.result" ]; then verdict=PASS; else verdict=FAIL; fi
    echo "CASE $name $verdict ($(($(date +%s) - started)) s)"
done
echo "END $boot"
