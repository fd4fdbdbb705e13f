#!/usr/bin/env bash
# Writes the hand-made call_sequence regression inputs: each is the read-size byte (417), the
# program's length, the program, then the first KB of a conformance stream. The programs are
# described in README.md beside this script.
# Usage: make_call_sequence_inputs.sh [vectors folder, default ../shared/vectors beside the checkout]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vectors=${1:-$here/../../../shared/vectors}
out=$here/call_sequence

input() {
    local name=$1 stream=$2 program=$3
    local length
    length=$(printf "$program" | wc -c)
    { printf '\x05'; printf "\\x$(printf %02x "$length")"; printf "$program"
      head -c 1024 "$vectors/conformance/$stream"; } > "$out/$name.bin"
}

input empty_read_slot l3-compl.bit '\x10\x00\x01'
input reentrant_destroy_in_get_rate_position l3-compl.bit '\x10\x04\x0c'
input reentrant_destroy_in_set_property l3-compl.bit '\x10\x09\x0c'
input reentrant_destroy_in_read l3-compl.bit '\x10\x00\x0c\x04\x00\x00\x00\x00\x00\x00'
input reentrant_retrieval_in_get_rate_position l3-compl.bit '\x10\x04\x14'
input reentrant_positioning_in_set_rate_position l3-compl.bit '\x10\x05\x24\x04\x00\x00\x00\x00\x00\x00'
input reentrant_settings_in_connect l3-compl.bit '\x10\x0a\x84'
input stream_list_capacity_64 l3-compl.bit '\x10\x01\x03'
input scribble_header_frame_length l3-compl.bit '\x13\x04\x06\x03\x00'
input scribble_header_version_id l3-compl.bit '\x13\x00\x03\x03\x00'
input scribble_header_whole l2-fl10.bit '\x13\x20\x00\x03\x00'
input destroy_stream_frame l3-compl.bit '\x00\x01\x11\x00'
input copy_into_stream_frame l3-compl.bit '\x00\x01\x11\x04'
input destroy_destroyed_frame l3-compl.bit '\x11\x01\x11\x02'
input copy_into_destroyed_frame l3-compl.bit '\x11\x01\x11\x06'
input copy_from_destroyed_frame l3-compl.bit '\x11\x01\x11\x0a'
input destroy_host_made_frame l3-compl.bit '\x11\x03'
input copy_into_host_made_frame l3-compl.bit '\x00\x01\x0a\x00\x11\x07'
input copy_from_host_made_frame l3-compl.bit '\x11\x0b'
input create_null_source l3-compl.bit '\x12'
