#!/usr/bin/env bash
# Installs the Debian packages that building and testing zauam6 need (as root, or through sudo).
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config binutils
    libgtest-dev googletest
    libmpg123-dev libmad0-dev
    libavformat-dev libavcodec-dev libavutil-dev
    libsndfile1-dev libcli11-dev libtag1-dev libsoxr-dev help2man python3
    gcc-multilib g++-multilib
    clang libfuzzer-14-dev libclang-rt-14-dev
    libmpg123-dev:i386
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    # The i386 benchmark (preset bench-m32) links the i386 libmpg123.
    dpkg --print-foreign-architectures | grep -qx i386 || "${sudo_cmd[@]}" dpkg --add-architecture i386
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
