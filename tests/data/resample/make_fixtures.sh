#!/bin/sh
# Makes the fixture of the resampling tests (needs ffmpeg). Run from anywhere; the file is
# written beside this script.
set -eu
cd "$(dirname "$0")"

# Layer II, 48 kHz mono, 192 kbit/s: 0.5 s of 1 kHz, then 0.5 s of 11 kHz, both at -6 dBFS.
# Converted to 16 kHz, the first lies in the passband; the second lies above the new Nyquist
# frequency (8 kHz) and would fold back to 5 kHz.
ffmpeg -hide_banner -loglevel error -y -f lavfi \
    -i "aevalsrc=0.5*sin(2*PI*if(lt(t\,0.5)\,1000\,11000)*t):s=48000:d=1" \
    -c:a mp2 -b:a 192k -f mp2 two_tones.mp2

# The same frames in an MPEG program stream, which zaudec reads through the container source.
ffmpeg -hide_banner -loglevel error -y -i two_tones.mp2 -c:a copy -f mpeg two_tones.mpg
