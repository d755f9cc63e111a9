#!/usr/bin/env bash
# What ships for Windows: the zip and the installer carry control-grua.exe, its Spanish README
# and the licence, never a test's stand-in library; the .exe needs only Windows's own DLLs; the
# installer installs and uninstalls silently under Wine, with Spanish Start-menu entries; the .exe
# carries its version and description for Explorer.
# Usage: package.sh CASE
# Wine cases: contents installer version-info
source "$(dirname "$0")/wine.sh"

zip=$WIN32_BUILD/control-grua-1.0-win32.zip
installer=$WIN32_BUILD/control-grua-1.0-win32.exe

case "$1" in
contents)
    listed=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | grep -v '/$' | sort | paste -sd' ' -)
    [ "$listed" = "LEEME.txt LICENCIA.txt control-grua-prueba.exe control-grua.exe" ] || fail "the zip holds [$listed]"
    for program in "$CONSOLE" "$WIN32_BUILD/control-grua-prueba.exe"; do
        imports=$(i686-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print toupper($3)}' | sort | paste -sd' ' -)
        [ "$imports" = "ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL" ] ||
            fail "$(basename "$program") imports [$imports]"
        # Shipped stripped, with its debug information beside it in the build folder, where its
        # debug link points.
        sections=$(i686-w64-mingw32-objdump -h "$program" | awk '$2 ~ /^\./ {print $2}' | paste -sd' ' -)
        grep -qE '\.debug_|\.stab' <<<"$sections" && fail "$(basename "$program") ships its debug information: [$sections]"
        i686-w64-mingw32-objdump -t "$program" | grep -q '^\[ *[0-9]' && fail "$(basename "$program") ships its symbol table"
        # (objcopy writes a copy: given no output file, it would rewrite the program in place.)
        i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$WORK/link" "$program" "$WORK/copy.exe" ||
            fail "$(basename "$program") has no debug link"
        [ "$(tr -d '\0' <"$WORK/link" | grep -ao '^[^.]*\.exe\.debug')" = "$(basename "$program").debug" ] ||
            fail "the debug link of $(basename "$program") names [$(tr -d '\0' <"$WORK/link" | head -c 60)]"
        i686-w64-mingw32-objdump -h "$program.debug" | grep -q '\.debug_info' ||
            fail "no debug information beside $(basename "$program")"
    done
    ;;
installer)
    start_x
    # A HOME of its own, which must stay empty: menu entries that Wine's menu builder wrote there
    # would outlive the uninstaller on the operator's desktop.
    export HOME=$WORK/home
    mkdir "$HOME"
    target="$WINEPREFIX/drive_c/Program Files/Control de Grua"
    setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio wine "$installer" /S
    wait_for 30 test -f "$target/Desinstalar.exe" || fail "the installer installed nothing"
    cmp -s "$target/control-grua.exe" "$CONSOLE" || fail "the installed control-grua.exe is not the one built"
    cmp -s "$target/control-grua-prueba.exe" "$WIN32_BUILD/control-grua-prueba.exe" ||
        fail "the installed control-grua-prueba.exe is not the one built"
    for file in LEEME.txt LICENCIA.txt; do
        [ -f "$target/$file" ] || fail "the installer left out $file"
    done
    [ ! -e "$target/inpout32.dll" ] || fail "the installer ships a driver library"
    # The Start menu in Spanish: the console, its wiring check, its README and the uninstaller.
    menu=$(find "$WINEPREFIX/drive_c" -path '*Programs/Control de Grua Excavadora' -type d | head -n1)
    [ -n "$menu" ] || fail "the installer made no Start-menu folder"
    entries=$(cd "$menu" && ls | sort | paste -sd'|' -)
    [ "$entries" = "Control de Grua Excavadora.lnk|Desinstalar.lnk|Léame.lnk|Prueba de cableado.lnk" ] ||
        fail "the Start menu holds [$entries]"
    # The uninstall key as the installer wrote it (Wine keeps HKLM in system.reg).
    wineserver -w
    sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\control-grua 1.0\]/,/^$/p' \
        "$WINEPREFIX/system.reg" >"$WORK/uninstall.reg"
    # The wiring check's entry starts the installed check, which switches the relays off first.
    cp "$WIN32_BUILD/tests/standin/inpout32.dll" "$target/"
    INPOUT_STANDIN_LOG=$BOARD_LOG setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio \
        wine start /unix "$menu/Prueba de cableado.lnk"
    WID=$(wait_window '^Prueba de cableado$')
    expect_writes 0x00
    "$XCLOSE" "$WID"
    expect_writes 0x00 0x00
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Prueba de cableado\$'" || fail "the check did not close"
    rm "$target/inpout32.dll"
    setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio wine "$target/Desinstalar.exe" /S
    # The uninstaller goes on from a copy of itself in the temporary folder.
    wait_for 30 test ! -e "$target/control-grua.exe" || fail "the uninstaller left control-grua.exe"
    wait_for 10 test ! -e "$target/control-grua-prueba.exe" || fail "the uninstaller left control-grua-prueba.exe"
    wait_for 10 test ! -e "$menu" || fail "the uninstaller left the Start menu's [$(ls "$menu")]"
    # While installed, the system's list of programs knew where and how big (in KB).
    grep -q '^"InstallLocation"="C:\\\\Program Files\\\\Control de Grua"' "$WORK/uninstall.reg" ||
        fail "no InstallLocation: $(cat "$WORK/uninstall.reg")"
    size=$(sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)$/\1/p' "$WORK/uninstall.reg")
    [ -n "$size" ] && [ $((16#$size)) -ge 400 ] && [ $((16#$size)) -le 4000 ] || fail "EstimatedSize is [$size] (hex KB)"
    wineserver -w
    written=$(cd "$HOME" && find . -mindepth 1 | head -n5 | paste -sd' ' -)
    [ -z "$written" ] || fail "Wine wrote into HOME: $written"
    ;;
version-info)
    # What Explorer shows in the file's properties, read back from the built .exe.
    resources=$(i686-w64-mingw32-windres -i "$CONSOLE" -O rc)
    # Every resource in Spanish (Spain, modern sort): LANG_SPANISH 10, SUBLANG_SPANISH_MODERN 3.
    languages=$(grep '^LANGUAGE' <<<"$resources" | sort -u | paste -sd'|' -)
    [ "$languages" = "LANGUAGE 10, 3" ] || fail "the resources are tagged [$languages]"
    for value in '"CompanyName", "The control-grua developers"' \
        '"FileDescription", L"Consola de mando de la gr\372a excavadora"' \
        '"ProductName", "Control de Grua Excavadora"' '"ProductVersion", "1.0"' '"FileVersion", "1.0"' \
        '"OriginalFilename", "control-grua.exe"' 'FILEVERSION 1, 0, 0, 0' 'VALUE "Translation", 0xc0a, 1200'; do
        grep -qF -- "$value" <<<"$resources" || fail "the version resource lacks [$value]: $(sed -n '/VERSIONINFO/,/^END/p' <<<"$resources")"
    done
    ;;
*)
    fail "unknown case $1"
    ;;
esac
pass "$1"
