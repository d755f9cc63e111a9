#!/usr/bin/env bash
# The benchmark harness: the console beside the programs it is measured against, in one private
# Xvfb, in turns (the order rotates round by round, so that a noisy moment of a shared machine
# falls on every program alike, and each round gives one paired ratio). Prints the table with
# the targets and keeps the raw figures.
#
#   bench/run.sh BUILD_DIR RESULT_DIR [--runs N] [--clicks N] [--rss-at N[,N]...]
#                [--loaded-runs N] [--windows WIN32_BUILD_DIR [--prefix WINE_PREFIX]]
#
# Linux (default): the console, the same window in plain Qt Widgets (the reference), a bare Qt
# window and a bare Xlib window, each on the simulated board.
# --windows  the Windows console from WIN32_BUILD_DIR and a bare Win32 window under Wine, each
#            writing through the stand-in port driver library, whose log stands for the board's.
#            --prefix names a prepared Wine prefix (tests/win32/prefix.sh) to copy; without it
#            one is prepared (about 15 s).
# --runs     rounds (15); each start measures map, first frame and --clicks clicks (25):
#            latency, X requests and main-thread CPU per click, each click followed by a stop's
#            press (press -> port)
# --loaded-runs  (Linux) after the idle rounds, N more rounds (0: none) of the console and the
#            bare Xlib window under each load: "cpu", every core busy (stress-ng --cpu, one worker
#            a core), and "xstarved", the X server pinned to one core kept busy by a worker and
#            lowered to nice 19. Their names in the raw file carry "@cpu" and "@xstarved". The
#            load average is noted before and after each part.
# --rss-at   after the rounds, one more start of each program clicks quickly and notes its
#            resident memory after each number of clicks (1000); the programs beside the
#            console stop at the first number
# One start of each program before the rounds, not counted, takes the first-start costs (disk
# cache, Wine's first process) that would otherwise fall on whichever program came first.
set -euo pipefail

build=$(cd "$1" && pwd)
results=$2
shift 2
runs=15 clicks=25 rss_at=1000 windows='' prefix='' loaded_runs=0
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2 ;;
    --clicks) clicks=$2 ;;
    --rss-at) rss_at=$2 ;;
    --loaded-runs) loaded_runs=$2 ;;
    --windows) windows=$(cd "$2" && pwd) ;;
    --prefix) prefix=$2 ;;
    *) echo "bench/run.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$results"
work=$(mktemp -d "${TMPDIR:-/tmp}/console-bench.XXXXXX")
xvfb= load=
cleanup() {
    [ -n "$load" ] && kill "$load" 2>/dev/null
    [ -n "$windows" ] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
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

# Console positions to click, in client coordinates: two motions in turn (every click changes
# two lamps); for memory, every motion and stop button in turn (not Salir, which ends it).
console_at=(156,80 155,139)
console_stop_at=(156,111 156,169)
console_rss_at=(156,80 155,139 156,198 155,256 63,169 156,227 156,111 156,169 523,84 523,143 523,201 523,259
    429,172 523,230 524,172 523,114)
declare -A COMMAND AT AT_RSS STOP_AT
at() { # DX DY X,Y... : the --at options for points moved by (DX, DY)
    local dx=$1 dy=$2 point
    shift 2
    for point in "$@"; do echo -n "--at $((${point%,*} + dx)),$((${point#*,} + dy)) "; done
}

if [ -z "$windows" ]; then
    raw=$results/raw.txt table=$results/table.md targets=linux
    programs=(console reference bare-qt bare-xlib)
    board() { echo "$build/relaysim --log $work/board.log -- $build/bench/bench-stamp-exec $1"; }
    COMMAND=([console]=$(board "$build/control-grua") [reference]=$(board "$build/bench/bench-same-window-qt")
        [bare-qt]=$(board "$build/bench/bench-bare-qt") [bare-xlib]=$(board "$build/bench/bench-bare-xlib"))
    AT=([console]=$(at 0 0 "${console_at[@]}") [reference]=$(at 0 0 "${console_at[@]}")
        [bare-qt]="--at 200,100" [bare-xlib]="--at 200,100")
    STOP_AT=([console]=$(at 0 0 "${console_stop_at[@]}") [reference]=$(at 0 0 "${console_stop_at[@]}")
        [bare-qt]="--at 200,155" [bare-xlib]="--at 200,155")
    AT_RSS=([console]=$(at 0 0 "${console_rss_at[@]}") [reference]=$(at 0 0 "${console_rss_at[@]}")
        [bare-qt]="--at 200,100" [bare-xlib]="--at 200,100")
    unmanaged=
else
    raw=$results/raw-windows.txt table=$results/table-windows.md targets=windows
    programs=(console bare-win32)
    export WINEPREFIX=$work/prefix
    source "$here/../tests/win32/wine-environment.sh"
    if [ -n "$prefix" ]; then
        cp -a "$prefix" "$WINEPREFIX"
    else
        bash "$here/../tests/win32/prefix.sh" "$WINEPREFIX" >"$work/prefix.log" 2>&1 ||
            { cat "$work/prefix.log" >&2; exit 1; }
    fi
    # Both programs beside the stand-in library, as the console stands beside the real one.
    mkdir "$work/app"
    cp "$windows/control-grua.exe" "$windows/bench/bench-bare-win32.exe" "$windows/tests/standin/inpout32.dll" \
        "$work/app/"
    # One wineserver for the whole run, so that no start pays for starting it.
    wineserver -p
    export INPOUT_STANDIN_LOG=$work/board.log
    # Wine never gets the right to raw I/O.
    under_wine() {
        echo "setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio $build/bench/bench-stamp-exec" \
            "$(command -v wine) $work/app/$1"
    }
    COMMAND=([console]=$(under_wine control-grua.exe) [bare-win32]=$(under_wine bench-bare-win32.exe))
    # Wine draws the Windows frame inside the X window: the client area of both starts at (4, 23).
    AT=([console]=$(at 4 23 "${console_at[@]}") [bare-win32]="--at 204,123")
    STOP_AT=()
    AT_RSS=([console]=$(at 4 23 "${console_rss_at[@]}") [bare-win32]="--at 204,123")
    unmanaged=--unmanaged
fi

probe() { # name[@load] run clicks rss-at out
    local program=${1%@*} at stops=
    at=${AT[$program]}
    [ -n "$4" ] && at=${AT_RSS[$program]}
    [ -z "$4" ] && [ -n "${STOP_AT[$program]:-}" ] && stops=${STOP_AT[$program]//--at/--stop-at}
    # shellcheck disable=SC2086
    "$build/bench/bench-xprobe" --name "$1" --run "$2" --log "$work/board.log" --stamp "$work/stamp" --out "$5" \
        $at $stops --clicks "$3" ${4:+--rss-at "$4"} $unmanaged -- ${COMMAND[$program]} 2>>"$results/messages.txt"
}
loadavg() { # part begin|end
    echo "load $1 $2 $(cut -d' ' -f1-3 /proc/loadavg)" >>"$raw"
}

{
    echo "# $(date -u +%FT%TZ) $(uname -r) $(nproc) cores; runs $runs, clicks $clicks, rss-at $rss_at"
    echo "# commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)"
    [ -z "$windows" ] || echo "# $(wine --version)"
    echo "# programs ${programs[*]}"
} >"$raw"
: >"$results/messages.txt"
for name in "${programs[@]}"; do
    probe "$name" 0 1 "" "$work/warm-up.txt" >/dev/null
done
count=${#programs[@]}
loadavg idle begin
for run in $(seq "$runs"); do
    for i in $(seq 0 $((count - 1))); do
        probe "${programs[$(((run + i) % count))]}" "$run" "$clicks" "" "$raw"
    done
done
loadavg idle end
if [ -z "$windows" ] && [ "$loaded_runs" -gt 0 ]; then
    cores=$(nproc)
    last=$((cores - 1))
    for part in cpu xstarved; do
        if [ "$part" = cpu ]; then
            stress-ng --quiet --cpu "$cores" >/dev/null 2>&1 &
        else
            # The X server on one core, behind a worker that keeps that core busy.
            taskset -p -c "$last" "$xvfb" >/dev/null
            renice -n 19 -p "$xvfb" >/dev/null
            stress-ng --quiet --cpu 1 --taskset "$last" >/dev/null 2>&1 &
        fi
        load=$!
        sleep 2 # the workers running, and the load average rising, before the first start
        loadavg "$part" begin
        for run in $(seq "$loaded_runs"); do
            order=(console bare-xlib)
            [ $((run % 2)) = 0 ] && order=(bare-xlib console)
            for name in "${order[@]}"; do
                probe "$name@$part" "$run" "$clicks" "" "$raw"
            done
        done
        loadavg "$part" end
        kill "$load"
        wait "$load" 2>/dev/null || true
        load=
        if [ "$part" = xstarved ]; then
            taskset -p -c "0-$last" "$xvfb" >/dev/null
            renice -n 0 -p "$xvfb" >/dev/null
        fi
    done
fi
if [ -n "$rss_at" ]; then
    for name in "${programs[@]}"; do
        if [ "$name" = console ]; then
            probe "$name" 0 0 "$rss_at" "$raw"
        else
            probe "$name" 0 0 "${rss_at%%,*}" "$raw"
        fi
    done
fi
echo
"$build/bench/bench-table" "$raw" --targets "$targets" | tee "$table"
echo
echo "Raw figures: $raw"
