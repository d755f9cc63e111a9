#!/usr/bin/env bash
# Installs the Debian packages the console needs and are missing: to build, package and run it
# ("run"), and also to test it ("test"), which includes cross-building the Windows console and
# running it under Wine. Asks apt only when something is missing.
set -euo pipefail

BUILD=(cmake ninja-build g++ pkg-config
       qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
       umockdev libumockdev-dev libcap-dev libfontconfig-dev
       fonts-liberation2 fonts-dejavu-core
       dpkg-dev file)
TEST=(xvfb xdotool imagemagick x11-utils libx11-dev libxfixes-dev libxtst-dev libxdamage-dev tmux iproute2 procps
      debootstrap lintian openbox dbus libglib2.0-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0 stress-ng)
# Installed without what they recommend: the emulated PC of the kernel tests needs none of it
# (qemu-system-x86 alone would otherwise bring some 150 packages); the Windows console needs its
# compilers (the -win32 ones: the -posix ones link winpthread, whose import of GetTickCount64
# keeps Windows XP from starting the .exe), the installer's maker, and 32-bit
# Wine with its fonts (some 240 MB to download); the screen reader Orca, which the tests run with
# its speech written to a file (its braille helper xbrlapi is not needed).
TEST_LEAN=(qemu-system-x86 busybox-static
           g++-mingw-w64-i686-win32 nsis wine wine32:i386 fonts-wine orca)

packages=("${BUILD[@]}")
lean=()
if [ "${1:-run}" = test ]; then
    packages+=("${TEST[@]}")
    lean+=("${TEST_LEAN[@]}")
fi

missing_of() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_lean < <(missing_of "${lean[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_lean[@]} -eq 0 ] && exit 0

echo "Installing:" "${missing[@]}" "${missing_lean[@]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
install=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300)
# wine32 is an i386 package: the architecture first, then the package lists that include it.
if printf '%s\n' "${missing_lean[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
[ ${#missing[@]} -eq 0 ] || "${install[@]}" "${missing[@]}" >/dev/null
[ ${#missing_lean[@]} -eq 0 ] || "${install[@]}" --no-install-recommends "${missing_lean[@]}" >/dev/null
