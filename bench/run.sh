#!/usr/bin/env bash
# The benchmark harness: the console, a bare Qt window and a bare Xlib window side by side in
# one private Xvfb, each on the simulated board, in turns (the order rotates run by run, so
# that a noisy moment of a shared machine falls on every program alike). Prints the table and
# keeps the raw figures.
#
#   bench/run.sh BUILD_DIR RESULT_DIR [--runs N] [--clicks N] [--rss-at N[,N]...]
#
# --runs     starts of each program (9); each start measures map, first frame and --clicks
#            clicks (25): latency, X requests and main-thread CPU per click
# --rss-at   after the runs, one more start of each program clicks quickly and notes its
#            resident memory after each number of clicks (1000)
set -euo pipefail

build=$(cd "$1" && pwd)
results=$2
shift 2
runs=9 clicks=25 rss_at=1000
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2 ;;
    --clicks) clicks=$2 ;;
    --rss-at) rss_at=$2 ;;
    *) echo "bench/run.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done

mkdir -p "$results"
raw=$results/raw.txt
work=$(mktemp -d "${TMPDIR:-/tmp}/console-bench.XXXXXX")
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "bench/run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR=$work

programs=(console qt xlib)
declare -A PROGRAM=([console]=$build/control-grua [qt]=$build/bench/bench-bare-qt [xlib]=$build/bench/bench-bare-xlib)
# Where to click, in client coordinates: two motions in turn on the console, so that every click
# changes two lamps; the button of each bare window.
declare -A AT=([console]="--at 156,80 --at 155,139" [qt]="--at 200,100" [xlib]="--at 200,100")
# For memory, the console's every motion and stop button in turn (not Salir, which ends it).
declare -A AT_RSS=([console]="--at 156,80 --at 155,139 --at 156,198 --at 155,256 --at 63,169 --at 156,227
    --at 156,111 --at 156,169 --at 523,84 --at 523,143 --at 523,201 --at 523,259 --at 429,172 --at 523,230
    --at 524,172 --at 523,114" [qt]="--at 200,100" [xlib]="--at 200,100")

probe() { # name run clicks rss-at
    local at=${AT[$1]}
    [ -n "$4" ] && at=${AT_RSS[$1]}
    # shellcheck disable=SC2086
    "$build/bench/bench-xprobe" --name "$1" --run "$2" --log "$work/board.log" --stamp "$work/stamp" --out "$raw" \
        $at --clicks "$3" ${4:+--rss-at "$4"} \
        -- "$build/relaysim" --log "$work/board.log" -- "$build/bench/bench-stamp-exec" "${PROGRAM[$1]}" \
        2>>"$results/messages.txt"
}

{
    echo "# $(date -u +%FT%TZ) $(uname -r) $(nproc) cores; runs $runs, clicks $clicks, rss-at $rss_at"
    echo "# commit $(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo unknown)"
} >"$raw"
: >"$results/messages.txt"
for run in $(seq "$runs"); do
    for i in 0 1 2; do
        probe "${programs[$(((run + i) % 3))]}" "$run" "$clicks" ""
    done
done
if [ -n "$rss_at" ]; then
    for name in "${programs[@]}"; do
        probe "$name" 0 0 "$rss_at"
    done
fi
echo
"$build/bench/bench-table" "$raw" | tee "$results/table.md"
echo
echo "Raw figures: $raw"
