#!/usr/bin/env bash
# What runs on the simulated board can never reach a real port: it has no CAP_SYS_RAWIO in any
# capability set, not in the bounding set either, so not even an exec as root brings it back.
# Otherwise it starts as from a desktop, whatever relaysim itself was started with: no signal
# ignored or blocked, no descriptor of relaysim's open, and a standard one that relaysim was not
# given stays closed.
set -euo pipefail
: "${RELAYSIM:?}"
status=$("$RELAYSIM" --log /dev/null -- sh -c 'cat /proc/self/status')
rawio=17
for set in CapInh CapPrm CapEff CapBnd CapAmb; do
    value=$(awk -v s="$set:" '$1 == s {print $2}' <<<"$status")
    [ -n "$value" ] || { echo "FAIL: no $set in the child's status"; exit 1; }
    if (( (0x$value >> rawio) & 1 )); then
        echo "FAIL: the board's child has CAP_SYS_RAWIO in $set ($value)"
        exit 1
    fi
done
grep -q '^NoNewPrivs:[[:space:]]*1' <<<"$status" || { echo "FAIL: no_new_privs is not set"; exit 1; }
echo "PASS: no raw I/O for the board's child"

# relaysim started with SIGPIPE, SIGINT and SIGQUIT ignored (as a shell leaves a background job).
status=$(trap '' PIPE INT QUIT USR1; "$RELAYSIM" --log /dev/null -- sh -c 'cat /proc/self/status')
for field in SigIgn SigBlk; do
    value=$(awk -v f="$field:" '$1 == f {print $2}' <<<"$status")
    [ "$value" = 0000000000000000 ] || { echo "FAIL: the board's child starts with $field $value"; exit 1; }
done
# relaysim started with SIGTERM and SIGUSR1 blocked (a shell cannot block a signal; perl, which
# Debian always has, can): the child's mask is empty all the same, and --block blocks exactly
# the signal it names.
blocked_start() {
    perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGTERM, SIGUSR1)) or die "sigprocmask: $!"; exec @ARGV or die "exec: $!"' -- "$@"
}
# The child's own status, read by cat itself: a shell would empty its mask at start.
parent=$(blocked_start cat /proc/self/status | awk '$1 == "SigBlk:" {print $2}')
[ "$parent" = 0000000000004200 ] || { echo "FAIL: the blocking start left SigBlk $parent, not 0000000000004200"; exit 1; }
for block in "" USR2; do
    value=$(blocked_start "$RELAYSIM" --log /dev/null ${block:+--block "$block"} -- cat /proc/self/status |
        awk '$1 == "SigBlk:" {print $2}')
    expected=0000000000000000
    [ -n "$block" ] && expected=0000000000000800
    [ "$value" = "$expected" ] ||
        { echo "FAIL: under a parent that blocks TERM and USR1, the board's child (${block:+--block $block}) starts with SigBlk $value, not $expected"; exit 1; }
done
fds=$("$RELAYSIM" --log /dev/null -- sh -c 'ls /proc/$$/fd; true' | paste -sd' ')
[ "$fds" = "0 1 2" ] || { echo "FAIL: the board's child starts with descriptors $fds"; exit 1; }
# Its standard output closed, relaysim's log must not become the program's.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
said=$("$RELAYSIM" --log "$log" -- sh -c 'echo into-the-log 2>/dev/null || echo closed >&2' 2>&1 >&-)
[ "$said" = closed ] || { echo "FAIL: the program's standard output was open: «$said»"; exit 1; }
! grep -q into-the-log "$log" || { echo "FAIL: the program wrote into the board's log"; exit 1; }
echo "PASS: the board's child starts as from a desktop"
