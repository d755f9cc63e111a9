#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the in-process suites on the offscreen
# platform, the end-to-end tests of the real console on the simulated board under Xvfb, and the
# same and the Windows port's own with the cross-built Windows console under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh
scripts/build-windows.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
