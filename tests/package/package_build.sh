#!/usr/bin/env bash
# Builds the Debian package from the build tree into PACKAGE_DIR, for the tests that need it.
set -euo pipefail
: "${BUILD_DIR:?}" "${PACKAGE_DIR:?}"
rm -rf "$PACKAGE_DIR"
mkdir -p "$PACKAGE_DIR"
cd "$PACKAGE_DIR"
cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls control-grua_*.deb
