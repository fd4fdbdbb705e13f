#!/usr/bin/env bash
# The 32-bit Windows build: installs mingw-w64 (i686), 32-bit wine, and clang, lld and llvm
# (the MSVC import library and the program that checks it) from Debian, prepares a
# wine prefix without any dialog, then configures, builds and tests the `windows` workflow
# preset (zauam6.dll, the cross-built test suite and the example host, run under wine).
# Runs as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

packages=(cmake ninja-build googletest g++-mingw-w64-i686 wine wine32:i386 clang lld llvm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

# wine's diagnostics off; the prefix is the one the preset's tests use (build/windows/wine).
# Its wineserver runs for the whole test run, and wineboot makes the prefix (without a Mono or
# Gecko installer) and starts wine's services under it with their output in a log: so no test
# start waits for a server or services to come up, and no service holds a test's output open.
# The server, and the services with it, are stopped at the end.
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/windows/wine"
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init </dev/null >build/windows/wineboot.log 2>&1

# Now and then a test process crashes under wine as it exits, after its test has passed or been
# skipped; so the windows test preset runs a failed test once more, and only a test that fails
# twice fails the run.
time cmake --workflow --preset windows
