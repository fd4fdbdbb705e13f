#!/usr/bin/env python3
"""Wraps an MPEG audio stream in each form of tag that the tag tests read.

    make_tagged.py AUDIO.mp3 OUTPUT_DIR

Every file holds the same fields: title, artist, album, track 7, year 2001, a comment and the
genre Rock (17), written in the tag's own way. Files:
  id3v22.mp3           ID3v2.2 (three-letter frames), genre as "(17)"
  id3v23_unsync.mp3    ID3v2.3, whole-tag unsynchronisation, an extended header, and a PRIV
                       frame full of frame-header byte runs
  id3v23_extended.mp3  ID3v2.3 with an extended header, without unsynchronisation
  id3v24_footer.mp3    ID3v2.4, UTF-8, per-frame unsynchronisation with data-length indicators,
                       an extended header and a footer
  id3v24_appended.mp3  the same ID3v2.4 tag appended at the end instead
  apev2.mp3            APEv2 with header, at the end
  apev1.mp3            APEv1 (footer only), before an ID3v1 tag with other values
  id3v1.mp3            ID3v1.1 (with the track number)
  cover.mp3            ID3v2.3 without unsynchronisation whose picture is 6 KB of frame headers
"""
import os
import struct
import sys

TITLE, ARTIST, ALBUM = "Tagged Tone", "Zau Artist", "Zau Album"
COMMENT = "made for the tag tests"


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def unsynchronise(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            out.append(0)
    return bytes(out)


def fake_frames(size):
    """Bytes that look like MPEG-1 Layer III frame headers every 37 bytes."""
    data = bytearray(b" " * size)
    for i in range(0, size - 4, 37):
        data[i:i + 4] = b"\xff\xfb\x90\x64"
    return bytes(data)


def text(s, encoding=0):
    return bytes([encoding]) + (s.encode("utf-8") if encoding == 3 else s.encode("latin-1"))


def comment(s, encoding=0):
    return bytes([encoding]) + b"eng" + b"\0" + (s.encode("utf-8") if encoding == 3 else s.encode("latin-1"))


def id3v22():
    frames = [("TT2", text(TITLE)), ("TP1", text(ARTIST)), ("TAL", text(ALBUM)), ("TRK", text("7")),
              ("TYE", text("2001")), ("COM", comment(COMMENT)), ("TCO", text("(17)"))]
    body = b"".join(i.encode() + struct.pack(">I", len(d))[1:] + d for i, d in frames)
    return b"ID3\x02\x00\x00" + syncsafe(len(body)) + body


def id3v23(priv=b"", picture=b"", unsync=False, extended=False):
    frames = [("TIT2", text(TITLE)), ("TPE1", text(ARTIST)), ("TALB", text(ALBUM)), ("TRCK", text("7")),
              ("TYER", text("2001")), ("COMM", comment(COMMENT)), ("TCON", text("(17)"))]
    if priv:
        frames.append(("PRIV", b"zau.test\0" + priv))
    if picture:
        frames.append(("APIC", b"\0image/jpeg\0\x03\0" + picture))
    body = b"".join(i.encode() + struct.pack(">IH", len(d), 0) + d for i, d in frames)
    flags = 0
    if extended:
        body = struct.pack(">IHI", 6, 0, 0) + body  # extended header: no CRC, no padding
        flags |= 0x40
    if unsync:
        body = unsynchronise(body)
        flags |= 0x80
    return b"ID3\x03\x00" + bytes([flags]) + syncsafe(len(body)) + body


def id3v24():
    frames = [("TIT2", text(TITLE, 3)), ("TPE1", text(ARTIST, 3)), ("TALB", text(ALBUM, 3)), ("TRCK", text("7", 3)),
              ("TDRC", text("2001", 3)), ("COMM", comment(COMMENT, 3)), ("TCON", text("17", 3)),
              ("PRIV", b"zau.test\0" + fake_frames(300))]
    body = syncsafe(6) + b"\x01\x00"  # extended header without flags
    for i, d in frames:
        data = syncsafe(len(d)) + unsynchronise(d)  # data-length indicator, then the data
        body += i.encode() + syncsafe(len(data)) + b"\x00\x03" + data
    size = syncsafe(len(body))
    return b"ID3\x04\x00\xd0" + size + body + b"3DI\x04\x00\xd0" + size


def ape(version, with_header):
    items = [("Title", TITLE), ("Artist", ARTIST), ("Album", ALBUM), ("Track", "7"), ("Year", "2001"),
             ("Comment", COMMENT), ("Genre", "Rock")]
    body = b"".join(struct.pack("<II", len(v.encode()), 0) + k.encode() + b"\0" + v.encode() for k, v in items)
    flags = 0x80000000 if with_header else 0

    def block(extra):
        return b"APETAGEX" + struct.pack("<IIII", version, len(body) + 32, len(items), flags | extra) + bytes(8)

    return (block(0x20000000) if with_header else b"") + body + block(0)


def id3v1(title=TITLE, artist=ARTIST):
    def field(s, n):
        return s.encode("latin-1")[:n].ljust(n, b"\0")
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(ALBUM, 30) + b"2001" +
            field(COMMENT, 28) + b"\0" + bytes([7, 17]))


def main():
    audio = open(sys.argv[1], "rb").read()
    out = sys.argv[2]
    files = {
        "id3v22.mp3": id3v22() + audio,
        "id3v23_unsync.mp3": id3v23(priv=fake_frames(400), unsync=True, extended=True) + audio,
        "id3v23_extended.mp3": id3v23(extended=True) + audio,
        "id3v24_footer.mp3": id3v24() + audio,
        "id3v24_appended.mp3": audio + id3v24(),
        "apev2.mp3": audio + ape(2000, True),
        "apev1.mp3": audio + ape(1000, False) + id3v1("Other Title", "Other Artist"),
        "id3v1.mp3": audio + id3v1(),
        "cover.mp3": id3v23(picture=fake_frames(6000)) + audio,
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


main()
