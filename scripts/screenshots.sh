#!/usr/bin/env bash
# Draws the README's pictures from the real programs, framed by a real window manager (openbox)
# as the operator sees them: the console all dark, the console with a motion running, the
# simulated board's window, both side by side, and a message box beside the console. Runs on the
# simulated board in an X server of its own; writes docs/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh >/dev/null
build=$(cd "${BUILD_DIR:-build}" && pwd)
docs=$PWD/docs
export RELAYSIM=$build/relaysim CONSOLE=$build/control-grua XCLOSE=$build/tests/e2e/xclose
export LAYOUT_POINTS=$build/tests/e2e/layout_points.sh
source tests/e2e/lib.sh

# The outer rectangle of a window, frame included, as "LEFT TOP RIGHT BOTTOM" (right and bottom
# exclusive).
outer() {
    local left right top bottom x y width height
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $NF}')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $NF}')
    width=$(xwininfo -id "$1" | awk '/Width:/ {print $NF}')
    height=$(xwininfo -id "$1" | awk '/Height:/ {print $NF}')
    echo "$((x - left)) $((y - top)) $((x + width + right)) $((y + height + bottom))"
}

# Draws the windows given after the file name, as they stand on the screen, on a plain desktop
# that just holds them all.
shoot() {
    local file=$1 left=100000 top=100000 right=0 bottom=0 l t r b window
    shift
    local screen=$WORK/screen.png layers=()
    import -window root "$screen"
    for window in "$@"; do
        read -r l t r b <<<"$(outer "$window")"
        left=$((l < left ? l : left)) top=$((t < top ? t : top))
        right=$((r > right ? r : right)) bottom=$((b > bottom ? b : bottom))
        layers+=("( $screen -crop $((r - l))x$((b - t))+$l+$t +repage ) -geometry +$l+$t -composite")
    done
    # shellcheck disable=SC2068
    convert -size 1400x800 xc:'#5c7185' ${layers[@]} -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
        "$docs/$file"
}

start_x 1400x800
setpriv --pdeathsig TERM openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
STARTED+=($!)
wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"

start_console --window --no-real-port
BOARD=$(wait_window "$BOARD_TITLE")
WID=$(wait_window "$CONSOLE_TITLE")
expect_writes 0x00
xdotool mousemove 1300 780 # the pointer out of the way
sleep 0.5
shoot console-dark.png "$WID"
click Adelante
xdotool mousemove 1300 780
expect_writes 0x00 0x33
sleep 0.5
shoot console-moving.png "$WID"
shoot board.png "$BOARD"
shoot console-and-board.png "$WID" "$BOARD"
"$XCLOSE" "$WID"
expect_writes 0x00 0x33 0x00
"$XCLOSE" "$BOARD"
expect_exit 0

# A write that fails while forward travel runs: the message stands beside the window.
: >"$BOARD_LOG"
start_console --fault write-fails=3
WID=$(wait_window "$CONSOLE_TITLE")
expect_writes 0x00
click Adelante
click Atras
BOX=$(wait_box)
xdotool mousemove 1300 780
sleep 0.5
shoot console-error.png "$WID" "$BOX"
"$XCLOSE" "$WID"
expect_exit 0
echo "Pictures written to docs/."
