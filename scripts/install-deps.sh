#!/usr/bin/env bash
# Installs the Debian packages the console needs and are missing: to build and run it
# ("run"), and also to test it ("test"), which includes cross-building the Windows console and
# running it under Wine. Asks apt only when something is missing.
set -euo pipefail

BUILD=(cmake ninja-build g++ pkg-config
       qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
       umockdev libumockdev-dev libcap-dev
       fonts-liberation2 fonts-dejavu-core)
TEST=(xvfb xdotool imagemagick x11-utils libx11-dev tmux iproute2 procps)
# The Windows console: its compilers (the -posix ones, which can build std::thread), the
# installer's maker, and 32-bit Wine with its fonts. Large: without what they only recommend.
WINDOWS=(g++-mingw-w64-i686-posix nsis wine wine32:i386 fonts-wine)

want=("${BUILD[@]}")
lean=()
if [ "${1:-run}" = test ]; then
    want+=("${TEST[@]}")
    lean+=("${WINDOWS[@]}")
fi

missing() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}
mapfile -t missing_full < <(missing "${want[@]}")
mapfile -t missing_lean < <(missing "${lean[@]}")
[ ${#missing_full[@]} -eq 0 ] && [ ${#missing_lean[@]} -eq 0 ] && exit 0

echo "Installing: ${missing_full[*]} ${missing_lean[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# wine32 is an i386 package: the architecture first, then the package lists that include it.
if [ ${#missing_lean[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
export DEBIAN_FRONTEND=noninteractive
[ ${#missing_full[@]} -eq 0 ] || "${sudo[@]}" apt-get install -y -qq "${missing_full[@]}" >/dev/null
[ ${#missing_lean[@]} -eq 0 ] || "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing_lean[@]}" >/dev/null
