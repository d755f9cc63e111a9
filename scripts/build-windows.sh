#!/usr/bin/env bash
# Cross-builds the console for 32-bit Windows with MinGW-w64 into build-win32/ (or
# $WIN32_BUILD_DIR): control-grua.exe, the test stand-in of the port driver library, and the
# installer and zip that ship the .exe (build-win32/control-grua-*-win32.exe and .zip).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${WIN32_BUILD_DIR:-build-win32}
# A build directory configured with other compilers (the -posix ones of earlier versions) is
# configured afresh: CMake never changes the compilers of an existing cache.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*g++-win32$' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# With debug information, which the build keeps beside each stripped .exe (earlier versions
# built Release without it).
if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q '^CMAKE_BUILD_TYPE:STRING=RelWithDebInfo$' "$build/CMakeCache.txt"; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build"
(cd "$build" && cpack -G "NSIS;ZIP" >/dev/null)
