#!/usr/bin/env bash
# What ships for Windows: the zip and the installer carry control-grua.exe, its Spanish README
# and the licence, never a test's stand-in library; the .exe needs only Windows's own DLLs; the
# installer installs and uninstalls silently under Wine.
# Usage: package.sh CASE
source "$(dirname "$0")/wine.sh"

zip=$WIN32_BUILD/control-grua-1.0-win32.zip
installer=$WIN32_BUILD/control-grua-1.0-win32.exe

case "$1" in
contents)
    listed=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | grep -v '/$' | sort | paste -sd' ' -)
    [ "$listed" = "LEEME.txt LICENCIA.txt control-grua.exe" ] || fail "the zip holds [$listed]"
    imports=$(i686-w64-mingw32-objdump -p "$CONSOLE" | awk '/DLL Name:/ {print toupper($3)}' | sort | paste -sd' ' -)
    [ "$imports" = "ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSIMG32.DLL MSVCRT.DLL USER32.DLL" ] ||
        fail "control-grua.exe imports [$imports]"
    ;;
installer)
    start_x
    target="$WINEPREFIX/drive_c/Program Files/Control de Grua"
    setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio wine "$installer" /S
    wait_for 30 test -f "$target/Uninstall.exe" || fail "the installer installed nothing"
    cmp -s "$target/control-grua.exe" "$CONSOLE" || fail "the installed control-grua.exe is not the one built"
    for file in LEEME.txt LICENCIA.txt; do
        [ -f "$target/$file" ] || fail "the installer left out $file"
    done
    [ ! -e "$target/inpout32.dll" ] || fail "the installer ships a driver library"
    setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio wine "$target/Uninstall.exe" /S
    # The uninstaller goes on from a copy of itself in the temporary folder.
    wait_for 30 test ! -e "$target/control-grua.exe" || fail "the uninstaller left control-grua.exe"
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
