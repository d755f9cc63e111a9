#!/usr/bin/env bash
# Passes when the report of boot BOOT says that row CASE held; prints what the row saw.
# Usage: check-case.sh BOOT CASE
set -euo pipefail
report=${KERNEL_WORK:?}/$1.report
case=$2
[ -f "$report" ] || { echo "no report of boot $1" >&2; exit 1; }
awk -v name="$case" '$1 == "ROW" && $2 == name { show = 1 } show { print } $1 == "CASE" { show = 0 }' "$report"
grep -q "^CASE $case PASS " "$report"
