#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/control-grua_VERSION_ARCH.deb
# (or in $BUILD_DIR) with CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
scripts/build.sh >/dev/null
cd "${BUILD_DIR:-build}"
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
ls "$PWD"/control-grua_*.deb
