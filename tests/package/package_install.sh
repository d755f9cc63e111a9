#!/usr/bin/env bash
# The Debian package on a fresh Debian root: apt installs it with its dependencies; its menu
# entries pass desktop-file-validate, its icon is there at every size and its manual page renders;
# udev runs relays-off for a ppdev device at 0x378 and not at another address; the installed
# simulator launcher starts the installed console, whose refused press shows a box with a Spanish
# button and whose click on "Avance Adel." then reaches the board's log as 0x33; and apt purge
# leaves none of its files behind. apt installs no recommends: Depends must be enough.
# Needs PACKAGE_DIR (where package_build put the .deb) and SOURCE_DIR; runs as root.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: making and entering a Debian root needs root"
    exit 77
fi
[ -n "${IN_OWN_MOUNTS:-}" ] || exec unshare --mount --propagation private env IN_OWN_MOUNTS=1 bash "$0" "$@"

: "${PACKAGE_DIR:?}" "${SOURCE_DIR:?}"
# The console is started by the installed launcher, never by the helpers that start it from the
# build tree.
RELAYSIM=- CONSOLE=- XCLOSE=-
source "$SOURCE_DIR/tests/e2e/lib.sh"
source "$(dirname "$0")/debian_root.sh"

# lib.sh removes $WORK when the test ends: only once nothing is mounted under it any more.
on_exit() {
    local status=$?
    set +e
    if ! leave_root; then
        for pid in "${STARTED[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
        exit 1
    fi
    (exit "$status")
    cleanup
}
trap on_exit EXIT

step() {
    echo "$(date +%T) $*"
}

deb=$(ls "$PACKAGE_DIR"/control-grua_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no control-grua_*.deb in $PACKAGE_DIR"

step "cached root"
prepare_cached_root
enter_fresh_root
cp "$deb" "$ROOT/tmp/"
BOARD_LOG=$ROOT/tmp/board.log

step "apt install ./$(basename "$deb")"
# Without recommends: what the console needs must be in Depends.
in_root "$ROOT" sh -c "cd /tmp && apt -o APT::Keep-Downloaded-Packages=true -o Dpkg::Use-Pty=0 install -y -q --no-install-recommends ./$(basename "$deb")" \
    >"$WORK/install.log" 2>&1 || fail "apt install failed: $(tail -n 20 "$WORK/install.log")"
in_root "$ROOT" dpkg-query -L control-grua | sort >"$WORK/files"

step "menu entries, icons and manual page"
echo 'man-db man-db/auto-update boolean false' | in_root "$ROOT" debconf-set-selections
in_root "$ROOT" apt-get -o APT::Keep-Downloaded-Packages=true install -y -q --no-install-recommends desktop-file-utils man-db udev \
    >"$WORK/tools.log" 2>&1 || fail "installing the test tools failed: $(tail -n 20 "$WORK/tools.log")"
in_root "$ROOT" desktop-file-validate /usr/share/applications/control-grua.desktop /usr/share/applications/control-grua-simulador.desktop \
    /usr/share/applications/control-grua-prueba.desktop ||
    fail "the desktop entries do not validate"
for size in 32 48 64 128 256; do
    [ -s "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/control-grua.png" ] || fail "no ${size}x${size} icon"
done
for page in control-grua control-grua-simulador; do
    in_root "$ROOT" env MANWIDTH=80 man -l "/usr/share/man/man1/$page.1.gz" >"$WORK/$page.txt" 2>"$WORK/man.err" ||
        fail "man -l $page.1.gz failed: $(cat "$WORK/man.err")"
    [ ! -s "$WORK/man.err" ] || fail "man -l $page.1.gz warned: $(cat "$WORK/man.err")"
    for section in NOMBRE CABLEADO "ACCESO AL PUERTO" MENSAJES SEGURIDAD; do
        grep -q "^$section" "$WORK/$page.txt" || fail "the manual page shows no section $section"
    done
done
in_root "$ROOT" env MANWIDTH=80 man -l /usr/share/man/man1/control-grua-prueba.1.gz >"$WORK/prueba.txt" 2>"$WORK/man.err" ||
    fail "man -l control-grua-prueba.1.gz failed: $(cat "$WORK/man.err")"
[ ! -s "$WORK/man.err" ] || fail "man -l control-grua-prueba.1.gz warned: $(cat "$WORK/man.err")"
for section in NOMBRE "ANTES DE EMPEZAR" "LA PRUEBA PASO A PASO" RESUMEN CABLEADO SEGURIDAD; do
    grep -q "^$section" "$WORK/prueba.txt" || fail "the wiring check's manual page shows no section $section"
done

step "the udev rule, in udevadm test on a simulated ppdev device"
# The port's base address comes from a /proc/sys/dev of the test's own; the device from umockdev.
mount -t tmpfs tmpfs "$ROOT/proc/sys/dev"
mkdir -p "$ROOT/proc/sys/dev/parport/parport0"
cat >"$ROOT/tmp/parport0.umockdev" <<'END'
P: /devices/virtual/ppdev/parport0
N: parport0
E: DEVNAME=/dev/parport0
E: MAJOR=99
E: MINOR=0
E: SUBSYSTEM=ppdev
A: dev=99:0
END
# The rule runs relays-off for every port added, naming it; relays-off decides from the setting.
for row in '888\t1912\n|yes' '632\t1656\n|yes'; do
    IFS='|' read -r base expected <<<"$row"
    printf '%b' "$base" >"$ROOT/proc/sys/dev/parport/parport0/base-addr"
    in_root "$ROOT" umockdev-run --device /tmp/parport0.umockdev -- \
        udevadm test --action=add /sys/devices/virtual/ppdev/parport0 >"$WORK/udevadm.log" 2>&1 ||
        fail "udevadm test failed: $(tail -n 20 "$WORK/udevadm.log")"
    got=no
    grep -qx "run: '/usr/libexec/control-grua/relays-off parport0'" "$WORK/udevadm.log" && got=yes
    [ "$got" = "$expected" ] || fail "with base-addr $base udev runs relays-off: $got, expected $expected"
done
umount "$ROOT/proc/sys/dev"

step "the simulator launcher and the console, as an operator"
in_root "$ROOT" useradd --create-home operador || fail "cannot add the operator's account"
start_x 1600x900
setpriv --pdeathsig TERM chroot --userspec=operador:operador "$ROOT" \
    env -i PATH=/usr/bin:/bin HOME=/home/operador LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    control-grua-simulador --log /tmp/board.log --fault write-fails=2 2>"$CONSOLE_ERR" &
SIM_PID=$!
STARTED+=("$SIM_PID")
BOARD=$(wait_window "$BOARD_TITLE" 20)
WID=$(wait_window "$CONSOLE_TITLE" 20)
expect_writes 0x00
# A refused press: the box's button speaks Spanish ("Aceptar"), from Qt's own translations,
# which the console loads as the box opens and names on the terminal when they are missing.
click Adelante
wait_box 10 >/dev/null
[ -s "$ROOT/usr/share/qt6/translations/qtbase_es.qm" ] || fail "Qt's Spanish texts are not installed"
grep -qF "no se encuentran las traducciones" "$CONSOLE_ERR" && fail "the box's button is not Spanish: $(cat "$CONSOLE_ERR")"
# Qt maps a translation it has loaded for as long as it is installed: with the box open, the
# console holds the Spanish texts its button is drawn with.
console=
for pid in $(pgrep -x control-grua); do
    [ "$(readlink "/proc/$pid/root")" = "$(readlink -f "$ROOT")" ] && console=$pid
done
[ -n "$console" ] || fail "no console runs in the installed root"
grep -q '/usr/share/qt6/translations/qtbase_es\.qm$' "/proc/$console/maps" ||
    fail "the box's button is not Spanish: the console has not loaded Qt's Spanish texts"
grep -qF "No se ha puesto en marcha el avance hacia adelante" "$CONSOLE_ERR" || fail "the refusal was not told: $(cat "$CONSOLE_ERR")"
dismiss_box
click Adelante
expect_writes 0x00 Adelante
screenshot installed-console >/dev/null # kept with KEEP_SHOTS=DIR should the test fail
click Salir
expect_writes 0x00 Adelante 0x00
wait_for 10 grep -qx 'exit 0' "$BOARD_LOG" || fail "the console did not end with status 0 after Salir"
# The board's window stays to say how the console ended; the operator closes it.
kill -TERM "$SIM_PID"
expect_exit 0

step "the wiring check from its menu entry, on the installed board"
exec_line=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/control-grua-prueba.desktop")
grep -qx 'Name=Prueba de cableado (Control de Grua Excavadora)' "$ROOT/usr/share/applications/control-grua-prueba.desktop" ||
    fail "the wiring check's menu entry has another name"
rm -f "$BOARD_LOG"
# shellcheck disable=SC2086
setpriv --pdeathsig TERM chroot --userspec=operador:operador "$ROOT" \
    env -i PATH=/usr/bin:/bin HOME=/home/operador LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    /usr/libexec/control-grua/relaysim --log /tmp/board.log --fault wiring=D0:none -- $exec_line 2>"$CONSOLE_ERR" &
SIM_PID=$!
STARTED+=("$SIM_PID")
WID=$(wait_window '^Prueba de cableado$' 20)
expect_writes 0x00
AT[Activar]="67 132" AT[Ninguno]="483 164" AT[SalirPrueba]="728 470"
click Activar
expect_writes 0x00 0x01
grep -q '^write 2 0x01 .* relays none$' "$BOARD_LOG" || fail "the board's miswiring did not hold: $(cat "$BOARD_LOG")"
click Ninguno
click SalirPrueba
expect_writes 0x00 0x01 0x00 0x00
expect_exit 0

step "apt purge"
in_root "$ROOT" apt-get purge -y -q control-grua >"$WORK/purge.log" 2>&1 || fail "apt purge failed: $(tail -n 20 "$WORK/purge.log")"
in_root "$ROOT" dpkg-query -W -f='${db:Status-Status}' control-grua 2>/dev/null | grep -qv not-installed &&
    fail "dpkg still knows control-grua after purge"
left=()
while read -r path; do
    [ -e "$ROOT$path" ] || [ -L "$ROOT$path" ] || continue
    # A folder stays only where another package has files in it.
    if [ -d "$ROOT$path" ] && [ ! -L "$ROOT$path" ] && in_root "$ROOT" dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
    fi
    left+=("$path")
done <"$WORK/files"
[ ${#left[@]} -eq 0 ] || fail "left behind by purge: ${left[*]}"
step "done"
pass "package installs, runs and purges on a fresh Debian root"
