#!/bin/sh
# Makes the fixtures of the source and zaudec tests from synthetic signals (needs ffmpeg and lame).
# Run from anywhere; the files are written beside this script.
set -eu
cd "$(dirname "$0")"
ff="ffmpeg -hide_banner -loglevel error -y"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Layer II, 44.1 kHz stereo, 96 kbit/s, 1 s: 440 Hz left, 660 Hz right.
$ff -f lavfi -i "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):s=44100:d=1" -c:a mp2 -b:a 96k -f mp2 tone.mp2

# Layer III VBR with LAME's Xing frame (table of contents, encoder delay and padding), 2 s of a
# rising chirp with noise bursts, so that the frame sizes vary.
$ff -f lavfi -i "aevalsrc=0.4*sin(2*PI*(200+1500*t)*t)+0.3*(random(0)-0.5)*gt(mod(t\,0.5)\,0.3):s=44100:d=2" \
    -ac 2 "$tmp/chirp.wav"
lame --quiet -V 4 "$tmp/chirp.wav" vbr.mp3

# MPEG-2.5 Layer III (11025 Hz), which the decoder refuses.
$ff -f lavfi -i "sine=frequency=440:sample_rate=11025:duration=1" -c:a libmp3lame -b:a 16k -write_xing 0 -id3v2_version 0 mpeg25.mp3

# A program stream with two MPEG audio streams: 0x1C0 is 440 Hz, 44.1 kHz mono, 64 kbit/s;
# 0x1C1 is 1500 Hz, 48 kHz stereo, 128 kbit/s, starting 0.25 s later.
$ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1.5" \
    -itsoffset 0.25 -f lavfi -i "sine=frequency=1500:sample_rate=48000:duration=1.5" \
    -map 0:a -map 1:a -c:a mp2 -b:a:0 64k -b:a:1 128k -ac:a:0 1 -ac:a:1 2 -f mpeg two_streams.mpg

# A transport stream with one MPEG audio stream (no PES id of its own in libavformat's terms:
# it becomes 0x1C0) beside a second, AC-3, audio stream: 1 s each.
$ff -f lavfi -i "sine=frequency=880:sample_rate=32000:duration=1" -f lavfi -i "sine=frequency=300:sample_rate=48000:duration=1" \
    -map 0:a -map 1:a -c:a:0 mp2 -b:a:0 48k -c:a:1 ac3 -b:a:1 64k -f mpegts one_mpeg_one_ac3.ts
