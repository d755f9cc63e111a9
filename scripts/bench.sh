#!/usr/bin/env bash
# Measures the console beside the programs it is held against and prints the table with its
# targets (docs/performance.md says what each figure is); not part of the tests.
#   scripts/bench.sh            Linux: the console, the same window in plain Qt Widgets, a bare
#                               Qt window and a bare Xlib window; 15 rounds of starts with 25
#                               clicks and stops each, memory after 1,000 clicks, and the
#                               console's after 10,000 and 100,000; then 5 rounds of the console
#                               and the bare Xlib window with every core busy, and 5 with the X
#                               server starved (about 8 minutes; it loads every core for a while)
#   scripts/bench.sh --windows  the same under Wine: the Windows console beside a bare Win32
#                               window; 15 rounds, memory after 1,000 clicks (about 2.5 minutes)
#   --quick                     (after either) 5 rounds and memory after 1,000 clicks only, no
#                               loaded rounds: a look while working, too few rounds for a table
# Raw figures and the tables go to $BUILD_DIR/bench-results/ (build/ unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
platform=linux quick=
for option in "$@"; do
    case $option in
    --windows) platform=windows ;;
    --quick) quick=1 ;;
    *) echo "usage: scripts/bench.sh [--windows] [--quick]" >&2; exit 2 ;;
    esac
done
scripts/install-deps.sh test
scripts/build.sh >/dev/null
build=${BUILD_DIR:-build}
options=(--runs 15 --rss-at 1000,10000,100000 --loaded-runs 5)
[ "$platform" = windows ] && options=(--runs 15 --rss-at 1000)
[ -n "$quick" ] && options=(--runs 5 --rss-at 1000)
if [ "$platform" = windows ]; then
    scripts/build-windows.sh >/dev/null
    options+=(--windows "${WIN32_BUILD_DIR:-build-win32}")
fi
exec bench/run.sh "$build" "$build/bench-results" "${options[@]}"
