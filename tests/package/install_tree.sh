#!/usr/bin/env bash
# cmake --install under a prefix of its own: every file in its place, the launcher and the udev
# rule naming programs that are installed there, and the icon drawn at each size without blur.
# Needs BUILD_DIR and SOURCE_DIR in the environment (CTest sets them).
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/install-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=/opt/grua-test
DESTDIR=$work cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
root=$work$prefix

expected=(
    bin/control-grua bin/control-grua-simulador bin/control-grua-prueba
    libexec/control-grua/relaysim libexec/control-grua/relays-off
    share/applications/control-grua.desktop share/applications/control-grua-simulador.desktop
    share/applications/control-grua-prueba.desktop
    share/man/man1/control-grua.1.gz share/man/man1/control-grua-simulador.1.gz share/man/man1/control-grua-prueba.1.gz
    share/doc/control-grua/copyright share/doc/control-grua/changelog.gz
    lib/udev/rules.d/60-control-grua.rules lib/modules-load.d/control-grua.conf
)
sizes=(32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/control-grua.png"); done
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "installed files differ from the expected ones:$(diff <(echo "$installed") <(printf '%s\n' "${expected[@]}" | sort))"
for program in bin/control-grua bin/control-grua-simulador bin/control-grua-prueba libexec/control-grua/relaysim libexec/control-grua/relays-off; do
    [ -x "$root/$program" ] || fail "$program is not executable"
done

# What the installed files name must be there under the same prefix.
grep -q "exec \"$prefix/libexec/control-grua/relaysim\" .* -- \"$prefix/bin/control-grua\"$" "$root/bin/control-grua-simulador" ||
    fail "the launcher does not start the installed board and console: $(tail -n1 "$root/bin/control-grua-simulador")"
grep -q "RUN+=\"$prefix/libexec/control-grua/relays-off %k\"" "$root/lib/udev/rules.d/60-control-grua.rules" ||
    fail "the udev rule does not run the installed relays-off"
grep -qx parport_pc "$root/lib/modules-load.d/control-grua.conf" && grep -qx ppdev "$root/lib/modules-load.d/control-grua.conf" ||
    fail "the modules-load file does not load parport_pc and ppdev"
grep -qF "$(sed -n 3p "$SOURCE_DIR/LICENSE")" "$root/share/doc/control-grua/copyright" || fail "the copyright file lacks the licence"
# Read whole before grep: with pipefail, a grep -q that stops at its match would fail the pipe.
grep -q '^\.SH SEGURIDAD' <<<"$(zcat "$root/share/man/man1/control-grua.1.gz")" || fail "the manual page has no safety section"
# The board answers --help with its usage, and every fault it names is in the manual page.
usage=$("$root/libexec/control-grua/relaysim" --help) || fail "relaysim --help failed"
grep -q '^usage: relaysim ' <<<"$usage" || fail "relaysim --help prints no usage: $usage"
manual=$(zcat "$root/share/man/man1/control-grua.1.gz" | sed 's/\\-/-/g')
for fault in $(sed -n 's/^ *faults: //p; s/^        \([a-z]\)/\1/p' <<<"$usage" | tr -d ',' ); do
    name=${fault%%=*}
    grep -qF -- "$name" <<<"$manual" || fail "the manual page does not list the board's fault $name"
done
grep -q '^\.SH ANTES DE EMPEZAR' <<<"$(zcat "$root/share/man/man1/control-grua-prueba.1.gz")" ||
    fail "the wiring check's manual page does not say what to do before it"
grep -qx 'Name=Prueba de cableado (Control de Grua Excavadora)' "$root/share/applications/control-grua-prueba.desktop" &&
    grep -qx 'Exec=control-grua-prueba' "$root/share/applications/control-grua-prueba.desktop" ||
    fail "the wiring check's menu entry does not start it under its name"

# The 32 x 32 icon is the window icon's own pixels; every size uses only its colours (no blur),
# and the whole-number sizes come back to it when every n-th pixel is taken.
icon=$SOURCE_DIR/panel/images/icon.bmp
palette=$(convert "$icon" -depth 8 -unique-colors txt:- | awk 'NR > 1 {print $3}' | sort)
for size in "${sizes[@]}"; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/control-grua.png
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$png")"
    colours=$(convert "$png" -depth 8 -unique-colors txt:- | awk 'NR > 1 {print $3}' | sort)
    [ -z "$(comm -23 <(echo "$colours") <(echo "$palette"))" ] || fail "the ${size}x${size} icon has colours the window icon has not (blurred)"
    if [ $((size % 32)) -eq 0 ]; then
        convert "$png" -sample 32x32 "$work/back.png"
        differing=$(compare -metric AE "$work/back.png" "$icon" null: 2>&1 || true)
        [ "$differing" = 0 ] || fail "the ${size}x${size} icon is not the window icon enlarged ($differing pixels differ)"
    fi
done
echo "PASS"
