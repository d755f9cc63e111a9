#!/usr/bin/env bash
# What runs on the simulated board can never reach a real port: it has no CAP_SYS_RAWIO in any
# capability set, not in the bounding set either, so not even an exec as root brings it back.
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
