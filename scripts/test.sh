#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the in-process suites on the offscreen
# platform and the end-to-end tests of the real console on the simulated board under Xvfb, and
# the same and the Windows port's own with the cross-built Windows console under Wine.
# Then the same Linux tests once more in build-asan/, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any sanitizer report, a leak included, fails its test.
# The second run happens also when the first has failures; the command fails if either had one.
# Its arguments go to both runs of CTest (-R, -L, -j...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh
scripts/build-windows.sh
status=0
(cd build && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?

sanitized=build-asan
if [ ! -f "$sanitized/CMakeCache.txt" ]; then
    cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONSOLE_SANITIZE=ON >/dev/null
fi
BUILD_DIR=$sanitized scripts/build.sh
(cd "$sanitized" && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
exit "$status"
