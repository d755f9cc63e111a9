#!/usr/bin/env bash
# Every function that control-grua.exe imports exists on Windows XP SP3, or the loader of XP
# refuses the .exe before the console can say anything. Checked without an XP:
# - each function of Windows's own DLLs is referenced in a small C file compiled against the
#   MinGW-w64 headers for XP (_WIN32_WINNT=WINVER=0x0501), which declare what came later only
#   for later targets: a function that XP lacks does not compile;
# - the C runtime's functions must be among those of the Visual C++ 7.0 runtime (MinGW's
#   import library of msvcr70.dll), the generation of XP's msvcrt.dll;
# - comctl32's subclassing functions are refused by name: XP's comctl32 5.82, the one loaded
#   without a common-controls 6 manifest, exports them by ordinal only.
# Usage: xp-imports.sh [EXE]   (default: $WIN32_BUILD/control-grua.exe)
set -euo pipefail
exe=${1:-$WIN32_BUILD/control-grua.exe}
objdump=i686-w64-mingw32-objdump
cc=i686-w64-mingw32-gcc-win32
crt_library=/usr/i686-w64-mingw32/lib/libmsvcr70.a
work=$(mktemp -d "${TMPDIR:-/tmp}/xp-imports.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$exe" ] || fail "no $exe"

# "DLL FUNCTION" for each import by name; an import by ordinal alone would be listed without one.
"$objdump" -p "$exe" | awk '
    /^The Import Tables/ { imports = 1; next }
    /^The Export Tables/ { imports = 0 }
    imports && /DLL Name:/ { dll = toupper($3); next }
    imports && dll && NF == 3 && $2 ~ /^[0-9]+$/ { print dll, $3 }
    imports && dll && NF == 2 && $2 ~ /^[0-9]+$/ && $1 ~ /^[0-9a-f]+$/ { print dll, "#" $2 }' >"$work/imports"
[ -s "$work/imports" ] || fail "no imports read from $exe"
echo "$(wc -l <"$work/imports") imported functions"

flagged=()
while read -r dll function; do
    case "$function" in
    '#'*) flagged+=("$dll!$function (by ordinal)") ;;
    esac
done <"$work/imports"

# comctl32's subclass functions: declared for XP by the headers, but by ordinal only in 5.82.
while read -r dll function; do
    [ "$dll" = COMCTL32.DLL ] || continue
    case "$function" in
    SetWindowSubclass | DefSubclassProc | RemoveWindowSubclass | GetWindowSubclass)
        flagged+=("$dll!$function (by ordinal only on XP)") ;;
    esac
done <"$work/imports"

# The C runtime against the Visual C++ 7.0 runtime's exports.
i686-w64-mingw32-nm "$crt_library" |
    awk '$2 == "I" && $3 ~ /^__imp__/ { n = $3; sub(/^__imp__/, "", n); sub(/@[0-9]+$/, "", n); print n }' |
    sort -u >"$work/crt"
[ -s "$work/crt" ] || fail "no exports read from $crt_library"
while read -r dll function; do
    [ "$dll" = MSVCRT.DLL ] || continue
    grep -qxF -- "$function" "$work/crt" || flagged+=("$dll!$function (not in the runtime of XP)")
done <"$work/imports"

# Windows's own DLLs against the headers for XP.
reference() { # FILE FUNCTION...
    local file=$1
    shift
    {
        echo '#include <windows.h>'
        echo '#include <commctrl.h>'
        echo 'void *const references[] = {'
        local function
        for function in "$@"; do echo "    (void *)&$function,"; done
        echo '};'
    } >"$file"
}
compiles() { "$cc" -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -DUNICODE -D_UNICODE -c -o /dev/null "$1" 2>"$1.err"; }

mapfile -t system < <(awk '$1 != "MSVCRT.DLL" && $2 !~ /^#/ { print $2 }' "$work/imports" | sort -u)
# The check itself must be able to fail: a function of Vista is refused, one of XP accepted.
reference "$work/vista.c" GetTickCount64
compiles "$work/vista.c" && fail "the headers for XP declare GetTickCount64: the check proves nothing"
reference "$work/xp.c" GetTickCount
compiles "$work/xp.c" || fail "the headers for XP do not compile: $(cat "$work/xp.c.err")"
reference "$work/all.c" "${system[@]}"
if ! compiles "$work/all.c"; then
    # One at a time, to name each one the headers hide.
    for function in "${system[@]}"; do
        reference "$work/one.c" "$function"
        compiles "$work/one.c" || flagged+=("$(awk -v f="$function" '$2 == f { print $1; exit }' "$work/imports")!$function (newer than XP)")
    done
fi

if [ ${#flagged[@]} -gt 0 ]; then
    printf '  %s\n' "${flagged[@]}" >&2
    fail "$(basename "$exe") imports ${#flagged[@]} functions that Windows XP SP3 does not have"
fi
echo "PASS: every function $(basename "$exe") imports exists on Windows XP SP3"
