#!/usr/bin/env bash
# The udev rule against the events a PC sends when its parallel ports appear: it fires once the
# ppdev device of each parallel port is there, naming the port, and for nothing else; relays-off
# then decides from the setting whether the port is the relays' (test_relays_off). The rule is read as udev reads
# it: each match key globbed against the event ("|" between alternatives), PROGRAM run with %k
# replaced and its output's whitespace made spaces, RESULT globbed against that output.
# Needs RULE (the rule's template) in the environment (CTest sets it).
set -euo pipefail
: "${RULE:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/udev-rule.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mapfile -t lines < <(grep -v '^[[:space:]]*\(#\|$\)' "$RULE")
[ "${#lines[@]}" = 1 ] || fail "expected one rule, found ${#lines[@]}"
rule=${lines[0]}

# The rule's key-value pairs, in order: KEY OP VALUE.
keys=()
rest=$rule
while [[ $rest =~ ^[[:space:]]*([A-Z]+)[[:space:]]*(==|!=|\+=|=)[[:space:]]*\"([^\"]*)\"[[:space:]]*,?(.*)$ ]]; do
    keys+=("${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}")
    rest=${BASH_REMATCH[4]}
done
[ -z "${rest//[[:space:]]/}" ] || fail "cannot read the rule from: $rest"

glob_match() { # VALUE PATTERN: udev's fnmatch with "|" alternatives
    local alternative
    local IFS='|'
    for alternative in $2; do
        # shellcheck disable=SC2053
        [[ $1 == $alternative ]] && return 0
    done
    return 1
}

# Prints what the rule runs for an event, or nothing when it does not match. The kernel's /proc
# is the test's own, with parportN/base-addr holding BASE (none when BASE is "-").
fires() {
    local action=$1 subsystem=$2 kernel=$3 base=$4
    rm -rf "$work/proc"
    if [ "$base" != - ]; then
        mkdir -p "$work/proc/sys/dev/parport/$kernel"
        printf '%b' "$base" >"$work/proc/sys/dev/parport/$kernel/base-addr"
    fi
    local result= run= i key op value
    for ((i = 0; i < ${#keys[@]}; i += 3)); do
        key=${keys[i]} op=${keys[i + 1]} value=${keys[i + 2]}
        case "$key $op" in
        "ACTION ==") glob_match "$action" "$value" || return 0 ;;
        "SUBSYSTEM ==") glob_match "$subsystem" "$value" || return 0 ;;
        "KERNEL ==") glob_match "$kernel" "$value" || return 0 ;;
        "PROGRAM =")
            local command=${value//%k/$kernel}
            [[ $command == *" /proc/"* ]] || fail "PROGRAM reads no file under /proc: $value"
            command=${command// \/proc\// $work/proc/}
            # shellcheck disable=SC2086
            result=$($command 2>/dev/null) || return 0
            result=${result//[[:space:]]/ }
            ;;
        "RESULT ==") glob_match "$result" "$value" || return 0 ;;
        "RUN +=") run=${value//%k/$kernel} ;;
        *) fail "the test does not know the key $key$op" ;;
        esac
    done
    echo "$run"
}

# action | subsystem | kernel name | parportN/base-addr ("-": none) | fires
cases=(
    'add|ppdev|parport0|888\t1912\n|yes'
    'add|ppdev|parport0|888\t0\n|yes'
    'add|ppdev|parport3|888\t1912\n|yes'
    'add|ppdev|parport0|632\t1656\n|yes'
    'add|ppdev|parport1|53264\t0\n|yes'
    'remove|ppdev|parport0|888\t1912\n|no'
    'change|ppdev|parport0|888\t1912\n|no'
    'add|parport|parport0|888\t1912\n|no'
    'add|lp|lp0|888\t1912\n|no'
)
for row in "${cases[@]}"; do
    IFS='|' read -r action subsystem kernel base expected <<<"$row"
    run=$(fires "$action" "$subsystem" "$kernel" "$base")
    got=no
    [ -n "$run" ] && got=yes
    [ "$got" = "$expected" ] || fail "$action $subsystem $kernel ($base): fires $got, expected $expected"
    if [ "$got" = yes ]; then
        [ "$run" = "@LIBEXECDIR@/relays-off $kernel" ] || fail "the rule runs $run, not relays-off $kernel"
    fi
    echo "ok: $action $subsystem $kernel $base -> $got"
done
echo "PASS"
