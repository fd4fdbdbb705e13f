#!/usr/bin/env bash
# Makes the Layer II fixtures in tests/data/layer2/: two seconds each of synthetic signals
# (sweeps through the whole band, tones and a little noise, different in the two channels),
# encoded with twolame in every channel mode, at 32, 44.1 and 48 kHz and at 24 kHz (MPEG-2
# lower sampling frequency), with and without CRC, so that every allocation layout is used.
set -euo pipefail
cd "$(dirname "$0")/layer2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# signal RATE CHANNELS OUT: left sweeps 100 Hz up to 0.48 x RATE, right holds a tone pair and
# noise; both at about -6 dBFS.
signal() {
    local rate=$1 channels=$2 out=$3
    local top=$((rate * 48 / 100))
    local left="0.5*sin(2*PI*(100*t+($top-100)*t*t/4))+0.02*(2*random(0)-1)"
    local right="0.3*sin(2*PI*997*t)+0.2*sin(2*PI*$((rate * 33 / 100))*t)+0.05*(2*random(1)-1)"
    local exprs="$left|$right"
    if [ "$channels" = 1 ]; then exprs="$left"; fi
    ffmpeg -loglevel error -y -f lavfi -i "aevalsrc=exprs='$exprs':s=$rate:d=2" -c:a pcm_s16le "$out"
}

# fixture NAME RATE CHANNELS MODE KBITS [twolame options]
fixture() {
    local name=$1 rate=$2 channels=$3 mode=$4 kbits=$5
    shift 5
    signal "$rate" "$channels" "$tmp/$name.wav"
    twolame --quiet -m "$mode" -b "$kbits" "$@" "$tmp/$name.wav" "$name.mp2"
}

fixture mono_32k_64 32000 1 m 64                  # layout a
fixture stereo_44k_192_crc 44100 2 s 192 -p      # layout b, CRC
fixture joint_48k_128 48000 2 j 128               # layout a, joint stereo
fixture dual_44k_96_crc 44100 2 d 96 -p          # layout c, dual channel, CRC
fixture joint_32k_64 32000 2 j 64                 # layout d, joint stereo
fixture mono_48k_48_crc 48000 1 m 48 -p          # layout c, CRC
fixture lsf_joint_24k_64 24000 2 j 64             # lower sampling frequency, joint stereo
