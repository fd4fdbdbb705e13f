#!/usr/bin/env bash
# Sets up everything, builds zaudec and decodes a sample stream to build/sample.wav (replacing
# it), so that the checkout stays clean.
#   scripts/decode-sample.sh [INPUT [OUTPUT.wav]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
input="${1:-$root/tests/data/sample.mp2}"
output="${2:-$root/build/sample.wav}"
"$root/scripts/install-deps.sh"
cmake --preset default -S "$root" >/dev/null
cmake --build "$root/build/default" --target zaudec
"$root/build/default/bin/zaudec" -y "$input" -o "$output"
echo "wrote $output"
