#!/usr/bin/env bash
# Makes the fixtures in tests/data/deep_reservoir/: three seconds of a music-like synthetic
# signal (a chord whose tones swell and fade, and a little noise), encoded by lame at 8 kbit/s
# at the lower sampling frequencies. Frames this short hold a few bytes of main data each, so
# the bit reservoir of most frames reaches back over ten frames and more.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# signal RATE CHANNELS OUT: tones of 220, 277, 330 and 440 Hz under a slow tremolo, with pink
# noise, at about -6 dBFS; the second channel (if any) takes the chord a fifth higher.
signal() {
    local rate=$1 channels=$2 out=$3
    sox -R -n -r "$rate" -b 16 -c 5 "$tmp/low.wav" synth 3 sine 220 sine 277 sine 330 sine 440 pinknoise
    sox -R "$tmp/low.wav" "$tmp/low_mix.wav" remix 1v0.2,2v0.2,3v0.2,4v0.2,5v0.4 tremolo 3 40
    if [ "$channels" = 1 ]; then
        sox -R "$tmp/low_mix.wav" "$out" norm -6
        return
    fi
    sox -R -n -r "$rate" -b 16 -c 5 "$tmp/high.wav" synth 3 sine 330 sine 415 sine 494 sine 660 pinknoise
    sox -R "$tmp/high.wav" "$tmp/high_mix.wav" remix 1v0.2,2v0.2,3v0.2,4v0.2,5v0.4 tremolo 2 50
    sox -R -M "$tmp/low_mix.wav" "$tmp/high_mix.wav" "$out" norm -6
}

# fixture NAME RATE CHANNELS MODE
fixture() {
    local name=$1 rate=$2 channels=$3 mode=$4
    signal "$rate" "$channels" "$tmp/$name.wav"
    lame --quiet -b 8 -m "$mode" --resample "$rate" "$tmp/$name.wav" "$name.mp3"
}

fixture mono_16k_8 16000 1 m
fixture mono_22k_8 22050 1 m
fixture stereo_16k_8 16000 2 s
