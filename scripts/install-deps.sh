#!/usr/bin/env bash
# Installs the Debian packages the console needs and are missing: to build and run it
# ("run"), and also to test it ("test"). Asks apt only when something is missing.
set -euo pipefail

BUILD=(cmake ninja-build g++ pkg-config
       qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
       umockdev libumockdev-dev libcap-dev
       fonts-liberation2 fonts-dejavu-core)
TEST=(xvfb xdotool imagemagick x11-utils libx11-dev tmux iproute2 procps openbox)

packages=("${BUILD[@]}")
[ "${1:-run}" = test ] && packages+=("${TEST[@]}")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
