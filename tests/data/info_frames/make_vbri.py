#!/usr/bin/env python3
"""Puts a Fraunhofer VBRI info frame in front of an MPEG-1 Layer III stream that has none.

    make_vbri.py INPUT.mp3 OUTPUT.mp3 [FRAMES_PER_ENTRY]

The VBRI frame takes the first frame's header at 128 kbit/s without CRC or padding, 32 bytes
of zero side information, then: "VBRI", version 1, delay 576, quality 75, the stream's bytes
(VBRI frame included), the audio frames after it, the table's entry count, scale 1, 2-byte
entries, the frames per entry, and the table: the size of each segment of FRAMES_PER_ENTRY
frames, the VBRI frame being frame 0 of the first segment.
"""
import struct
import sys

BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
RATES = [44100, 48000, 32000]


def frame_bytes(h):
    bitrate = BITRATES[(h >> 12) & 15] * 1000
    rate = RATES[(h >> 10) & 3]
    return 144 * bitrate // rate + ((h >> 9) & 1)


def frames_of(data):
    offsets, at = [], 0
    while at + 4 <= len(data):
        h = struct.unpack(">I", data[at:at + 4])[0]
        if h >> 21 != 0x7FF or (h >> 17) & 0xF != 0xD:  # MPEG-1 Layer III
            raise SystemExit("not an MPEG-1 Layer III frame at %d" % at)
        offsets.append(at)
        at += frame_bytes(h)
    return offsets


def main():
    data = open(sys.argv[1], "rb").read()
    per_entry = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    offsets = frames_of(data)
    first = struct.unpack(">I", data[0:4])[0]
    header = (first & 0xFFFF0DFF) | (9 << 12) | 0x10000  # 128 kbit/s, no padding, no CRC
    size = frame_bytes(header)
    starts = [0] + [size + o for o in offsets] + [size + len(data)]  # frame k of the whole stream
    segments = []
    for k in range(0, len(offsets) + 1, per_entry):
        segments.append(starts[min(k + per_entry, len(starts) - 1)] - starts[k])
    body = b"VBRI" + struct.pack(">HHHIIHHHH", 1, 576, 75, size + len(data), len(offsets),
                                 len(segments), 1, 2, per_entry)
    body += b"".join(struct.pack(">H", s) for s in segments)
    frame = struct.pack(">I", header) + bytes(32) + body
    if len(frame) > size:
        raise SystemExit("the table does not fit in one frame; use more frames per entry")
    open(sys.argv[2], "wb").write(frame + bytes(size - len(frame)) + data)


main()
