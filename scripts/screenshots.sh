#!/usr/bin/env bash
# Draws the README's pictures from the real programs: the console all dark, the console with a
# motion running, the simulated board's window, and both side by side. Runs on the simulated
# board in an X server of its own; writes docs/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh >/dev/null
build=$(cd "${BUILD_DIR:-build}" && pwd)
docs=$PWD/docs
export RELAYSIM=$build/relaysim CONSOLE=$build/control-grua XCLOSE=$build/tests/e2e/xclose
source tests/e2e/lib.sh

shoot() { # window, file
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$docs/$2"
}

start_x 1400x800
start_console --window --no-real-port
BOARD=$(wait_window "$BOARD_TITLE")
WID=$(wait_window "$CONSOLE_TITLE")
expect_writes 0x00
sleep 0.5
shoot "$WID" console-dark.png
click Adelante
xdotool mousemove --window "$WID" 700 380 # the pointer out of the way
expect_writes 0x00 0x33
sleep 0.5
shoot "$WID" console-moving.png
shoot "$BOARD" board.png
eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y)=')"
left=$X top=$Y
eval "$(xdotool getwindowgeometry --shell "$BOARD" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
import -window root -crop "$((X + WIDTH - left))x$((Y + HEIGHT - top > 385 ? Y + HEIGHT - top : 385))+$left+$top" \
    +repage "$docs/console-and-board.png"
"$XCLOSE" "$WID"
expect_writes 0x00 0x33 0x00
"$XCLOSE" "$BOARD"
expect_exit 0
echo "Pictures written to docs/."
