#!/usr/bin/env bash
# Makes tests/data/loud_sweep/sweep_9k_13k_320.mp3: 1.02 s of a linear 9-13 kHz sine sweep at
# 0.99 of full scale, mono 44.1 kHz, Layer III at 320 kbit/s. Its loud subbands near 11 kHz take
# the synthesis DCT's stage-1 products just past 16 bits; in one slot b'[15] reaches 163839
# (0x27FFF), whose low 16 bits alone are in range. sox runs repeatable (fixed dither seed).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -R -n -r 44100 -c 1 -b 16 "$tmp/sweep.wav" synth 1.02 sine 9000-13000 vol 0.99
lame --quiet --cbr -b 320 "$tmp/sweep.wav" sweep_9k_13k_320.mp3
