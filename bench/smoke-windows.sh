#!/usr/bin/env bash
# A short run of the Windows benchmark, for CTest: skipped (77) where the Windows build or the
# prepared Wine prefix is missing.
#   smoke-windows.sh BUILD_DIR WIN32_BUILD_DIR WINE_PREFIX RESULT_DIR
set -euo pipefail
build=$1 windows=$2 prefix=$3 results=$4
for needed in "$windows/control-grua.exe" "$windows/bench/bench-bare-win32.exe" \
    "$windows/tests/standin/inpout32.dll" "$prefix/system.reg"; do
    [ -e "$needed" ] || { echo "bench smoke: no $needed: skipped"; exit 77; }
done
exec bash "$(dirname "$0")/run.sh" "$build" "$results" --runs 2 --clicks 3 --rss-at 20 --windows "$windows" \
    --prefix "$prefix"
