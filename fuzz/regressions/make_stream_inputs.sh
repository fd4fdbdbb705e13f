#!/usr/bin/env bash
# Writes the hand-made stream regression inputs from the project's fixtures: each is the
# read-size byte (high bit set: 1 to 128 bytes per read), then the stream. Described in
# README.md beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../../tests/data
out=$here/stream

input() {
    local name=$1 read_size=$2 file=$3
    { printf "\\x$(printf %02x $((0x80 | (read_size - 1))))"; cat "$file"; } > "$out/$name.bin"
}

input deep_reservoir_lsf_mono 37 "$data/deep_reservoir/mono_16k_8.mp3"
input deep_reservoir_lsf_stereo 128 "$data/deep_reservoir/stereo_16k_8.mp3"
input overload_layer2 100 "$data/overload/layer2_peak_2_0.mp2"

# tone.mp2 with its third frame header turned into MPEG-2.5 (version bits 00): -14 once, then
# the frames after it.
damaged=$(mktemp)
trap 'rm -f "$damaged"' EXIT
python3 - "$data/sources/tone.mp2" "$damaged" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read()[:4096])
rates = [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384]
pos = 0
for _ in range(2):
    bitrate = rates[data[pos + 2] >> 4] * 1000
    pos += 144 * bitrate // 44100 + ((data[pos + 2] >> 1) & 1)
assert data[pos] == 0xFF and data[pos + 1] == 0xFD
data[pos + 1] = 0xE5
open(sys.argv[2], "wb").write(data)
PY
input mpeg25_header_in_mpeg1 64 "$damaged"
