#!/bin/sh
# Makes the hand-made inputs of the reader harness from the fixtures of tests/data (joined,
# damaged, cut, converted and refused streams). Each input: a choices byte (bit 0: without
# gapless playback; the rest: read sizes), four bytes of a seek position, then the stream.
set -eu
cd "$(dirname "$0")"
data=../../tests/data
mkdir -p reader
first=$data/joined/first.mp3
second=$data/joined/second.mp3
other=$data/joined/other_format.mp3
input() {  # name, choices and seek bytes (octal escapes), then the stream's files
    name=$1 prefix=$2
    shift 2
    { printf "$prefix"; cat "$@"; } > "reader/$name.bin"
}
input joined '\000\120\303\000\000' "$first" "$second"
input joined_no_gapless '\003\000\001\000\000' "$first" "$second"
input converted '\004\377\377\000\000' "$first" "$other"
input converted_down '\006\020\047\000\000' "$other" "$first"
input layer_change '\010\000\020\000\000' $data/sources/tone.mp2 $data/sources/vbr.mp3
input mpeg25_only '\000\000\000\000\000' $data/sources/mpeg25.mp3
{ printf '\012\100\000\000\000'; head -c 3000 "$first"; head -c 700 /dev/zero | tr '\0' 'U'; tail -c +3001 "$first"; cat "$second"; } > reader/noise.bin
{ printf '\014\000\100\000\000'; head -c 8000 reader/joined.bin | tail -c +6; } > reader/cut.bin
