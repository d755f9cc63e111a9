#!/usr/bin/env bash
# Draws the README's pictures of the Windows console: control-grua.exe under Wine with a motion
# running, on the tests' stand-in of the driver library, and its message at start without the
# library. Writes docs/console-windows.png and docs/console-windows-no-library.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh >/dev/null
scripts/build-windows.sh >/dev/null
template=$(mktemp -d "${TMPDIR:-/tmp}/console-prefix.XXXXXX")
bash tests/win32/prefix.sh "$template/prefix"
export WIN32_BUILD=$PWD/build-win32 WINE_PREFIX_TEMPLATE=$template/prefix XCLOSE=$PWD/build/tests/e2e/xclose
export LAYOUT_POINTS=$PWD/build/tests/e2e/layout_points.sh
source tests/win32/wine.sh
rm -rf "$template"

start_x
start_console_window
expect_writes 0x00
click Adelante
xdotool mousemove --window "$WID" 690 370 # the pointer out of the way
expect_writes 0x00 0x33
sleep 1
eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage docs/console-windows.png
"$XCLOSE" "$WID"
expect_writes 0x00 0x33 0x00
expect_exit 0

start_console --library none
box=$(wait_box "$WINDOW_WAIT")
sleep 1
eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage docs/console-windows-no-library.png
dismiss_box
expect_exit 1
echo "Pictures written to docs/console-windows.png and docs/console-windows-no-library.png."
