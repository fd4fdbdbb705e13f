#!/bin/sh
# Makes the fixtures of the reader and zaudec tests of joined and damaged streams (needs sox and
# lame). Run from anywhere; the files are written beside this script.
# - first.mp3: 0.6 s, 44.1 kHz stereo (kept at that rate), 64 kbit/s CBR: 440 Hz left, 660 Hz right;
# - second.mp3: 0.4 s, 44.1 kHz stereo, VBR: a chirp, another encoder delay and padding;
# - other_format.mp3: 0.5 s, 22.05 kHz mono, 32 kbit/s: 300 Hz.
# Each has LAME's info frame and no tags; the tests join and damage them in memory.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox -n -r 44100 -c 2 "$tmp/first.wav" synth 0.6 sine 440 sine 660 gain -8
sox -n -r 44100 -c 2 "$tmp/second.wav" synth 0.4 sine 200-3000 sine 3000-200 gain -8
sox -n -r 22050 -c 1 "$tmp/other.wav" synth 0.5 sine 300 gain -6
lame --quiet --noreplaygain --resample 44.1 -b 64 "$tmp/first.wav" first.mp3
lame --quiet --noreplaygain --resample 44.1 -V 5 "$tmp/second.wav" second.mp3
lame --quiet --noreplaygain --resample 22.05 -b 32 -m m "$tmp/other.wav" other_format.mp3
