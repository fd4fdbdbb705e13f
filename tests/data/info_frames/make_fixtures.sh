#!/bin/sh
# Makes the fixtures of the info frame tests (needs ffmpeg, lame and python3). Run from
# anywhere; the files are written beside this script.
#   crc.mp3   LAME VBR with CRC-protected frames (-p) and the peak and ReplayGain measured:
#             1.5 s at 44.1 kHz, 66150 samples once delay and padding are dropped
#   vbri.mp3  LAME VBR without an info frame, given a Fraunhofer VBRI frame by make_vbri.py:
#             1.5 s at 32 kHz
set -eu
cd "$(dirname "$0")"
ff="ffmpeg -hide_banner -loglevel error -y"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
$ff -f lavfi -i "aevalsrc=0.4*sin(2*PI*(300+900*t)*t)+0.2*(random(0)-0.5)*gt(mod(t\,0.4)\,0.25):s=44100:d=1.5" \
    -ac 2 "$tmp/chirp44.wav"
lame --quiet -p --replaygain-accurate -V 6 "$tmp/chirp44.wav" crc.mp3
$ff -i "$tmp/chirp44.wav" -ar 32000 "$tmp/chirp32.wav"
lame --quiet -t -V 6 "$tmp/chirp32.wav" "$tmp/novbri.mp3"
python3 make_vbri.py "$tmp/novbri.mp3" vbri.mp3 4
