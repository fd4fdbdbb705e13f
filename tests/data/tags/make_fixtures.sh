#!/bin/sh
# Makes the fixtures of the tag tests (needs ffmpeg, lame and python3): a short Layer III
# stream, plain.mp3, the same stream in each form of tag (see make_tagged.py), and in a
# Matroska container with its metadata, container.mka.
# Run from anywhere; the files are written beside this script.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=500:sample_rate=22050:duration=0.5" "$tmp/tone.wav"
lame --quiet -t -b 32 -m m "$tmp/tone.wav" plain.mp3
python3 make_tagged.py plain.mp3 .
ffmpeg -hide_banner -loglevel error -y -i plain.mp3 -c copy -fflags +bitexact -metadata title="Tagged Tone" -metadata artist="Zau Artist" \
    -metadata album="Zau Album" -metadata track=7 -metadata date=2001 -metadata genre=Rock -metadata comment="made for the tag tests" \
    container.mka
