#!/usr/bin/env bash
# Makes tests/data/sample.mp2: three seconds of a 440 Hz / 660 Hz stereo tone, Layer II 192 kbit/s.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=3:sample_rate=44100" \
    -f lavfi -i "sine=frequency=660:duration=3:sample_rate=44100" \
    -filter_complex "[0:a][1:a]amerge=inputs=2" -ac 2 "$tmp/sample.wav"
twolame --quiet -b 192 "$tmp/sample.wav" sample.mp2
