#!/usr/bin/env bash
# Each script's "# Cases:" and "# Wine cases:" lines, from which CMake makes its tests, name
# exactly the cases its main `case` handles: a case handled but not listed would never run, and
# one listed but not handled would fail as unknown.
# Usage: case_lists.sh SCRIPT...
set -euo pipefail
status=0
for script in "$@"; do
    listed=$(sed -n 's/^# \(Wine c\|Unsanitized c\|C\)ases://p' "$script" | tr ' ' '\n' | sed '/^$/d' | sort -u)
    # The labels of the main case: at the start of a line (a nested case is indented), split on
    # "|", over continued lines too.
    handled=$(awk '
        /^case / { inside = 1; next }
        /^esac/ { inside = 0 }
        !inside { next }
        continued || /^[A-Za-z0-9][A-Za-z0-9+_ |-]*(\)|\| \\)$/ {
            line = $0
            continued = line ~ /\\$/
            sub(/[)\\]$/, "", line)
            n = split(line, labels, "|")
            for (i = 1; i <= n; i++) {
                gsub(/^[ \t]+|[ \t]+$/, "", labels[i])
                if (labels[i] != "") print labels[i]
            }
        }' "$script" | sort -u)
    if [ "$listed" != "$handled" ]; then
        echo "FAIL: $script: handled but not listed: [$(comm -13 <(echo "$listed") <(echo "$handled") | paste -sd' ' -)];" \
            "listed but not handled: [$(comm -23 <(echo "$listed") <(echo "$handled") | paste -sd' ' -)]"
        status=1
    fi
done
[ "$status" = 0 ] && echo "PASS: every case is listed once and handled"
exit "$status"
