#!/usr/bin/env bash
# The 32-bit Windows build: installs mingw-w64 (i686) and 32-bit wine from Debian, prepares a
# wine prefix without any dialog, then configures, builds and tests the `windows` workflow
# preset (zauam6.dll, the cross-built test suite and the example host, run under wine).
# Runs as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

packages=(cmake ninja-build googletest g++-mingw-w64-i686 wine wine32:i386)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

# wine's diagnostics off; no Mono or Gecko installer while the prefix is made. The wineserver
# that the tests start is waited for at the end, so that nothing is left running.
export WINEDEBUG=-all
trap 'wineserver -w || true' EXIT
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init
wineserver -w

time cmake --workflow --preset windows
