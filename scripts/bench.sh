#!/usr/bin/env bash
# Measures the console beside a bare Qt window and a bare Xlib window (start-up, click to port,
# X requests and CPU per click, memory) and prints the table; not part of the tests.
#   scripts/bench.sh            9 starts of each, 25 clicks each, memory after 1,000 clicks (about 2 min)
#   scripts/bench.sh --long     the same, and memory after 10,000 and 100,000 clicks (about 5 min more)
# Raw figures and the table go to $BUILD_DIR/bench-results/ (build/ unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
rss_at=1000
case "${1:-}" in
"") ;;
--long) rss_at=1000,10000,100000 ;;
*) echo "usage: scripts/bench.sh [--long]" >&2; exit 2 ;;
esac
scripts/install-deps.sh test
scripts/build.sh >/dev/null
build=${BUILD_DIR:-build}
exec bench/run.sh "$build" "$build/bench-results" --rss-at "$rss_at"
