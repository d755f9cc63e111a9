#!/usr/bin/env bash
# Prepares the 32-bit Wine prefix that every win32 test copies (wineboot takes seconds, a copy a
# fraction of one): Wine's own fonts where Windows keeps them, so "MS Sans Serif" is the real
# bitmap font; unmanaged windows, so each has its Windows frame and takes the focus without a
# window manager; no crash dialog or debugger; and the user's folders within the prefix.
# Usage: prefix.sh DIRECTORY
set -euo pipefail
prefix=$1
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-prefix.XXXXXX")
xvfb=
finish() {
    local status=$?
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

# The first Wine process of a prefix must see a display, or later windows never appear.
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export WINEPREFIX=$prefix
source "$(dirname "${BASH_SOURCE[0]}")/wine-environment.sh"
# Wine never gets the right to raw I/O, here as in every test.
wine_program=$(command -v wine)
wine() { setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio "$wine_program" "$@"; }

wine wineboot --init
cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
# No debugger is started on a crash: the process dies of it at once, with its exception code.
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null
wineserver -w
# Wine links the user's Documents, Desktop and the like to the home folder of whoever made the
# prefix: a program that files something there would write into that home from every test.
# Each becomes a folder of the prefix's own, empty, as on a fresh Windows.
for link in "$prefix"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
        rm "$link"
        mkdir "$link"
    fi
done
