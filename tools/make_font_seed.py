#!/usr/bin/env python3
"""Writes a tiny TrueType font for the font fuzz target's seed corpus (tests/fuzz/font/).

Two glyphs: an empty one for the space and missing characters, and a square for everything
else from U+0021 to U+00FF. Small enough that the fuzzer reaches every table within its
input limit. Run by hand: tools/make_font_seed.py tests/fuzz/font/square.ttf
"""
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def glyf_square():
    # One closed contour of four on-curve points; coordinates as 16-bit deltas.
    points = [(100, 0), (900, 0), (900, 800), (100, 800)]
    header = struct.pack(">hhhhh", 1, 100, 0, 900, 800)
    body = struct.pack(">H", 3) + struct.pack(">H", 0) + bytes([1] * 4)
    xs, ys, px, py = b"", b"", 0, 0
    for x, y in points:
        xs += struct.pack(">h", x - px)
        ys += struct.pack(">h", y - py)
        px, py = x, y
    glyph = header + body + xs + ys
    return glyph + b"\0" * (-len(glyph) % 4)


def cmap():
    # Format 4: U+0021..U+00FF through the glyph array, all to glyph 1, then the closing
    # segment. The first range offset leads past both offsets to the array.
    seg = [(0x21, 0xFF, 0, 4), (0xFFFF, 0xFFFF, 1, 0)]
    n = len(seg)
    sub = struct.pack(">HHHHHHH", 4, 0, 0, n * 2, 4, 1, 0)
    sub += b"".join(struct.pack(">H", e) for _, e, _, _ in seg) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _, _ in seg)
    sub += b"".join(struct.pack(">H", d) for _, _, d, _ in seg)
    sub += b"".join(struct.pack(">H", r) for _, _, _, r in seg)
    sub += struct.pack(">H", 1) * (0xFF - 0x21 + 1)
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def font():
    square = glyf_square()
    tables = {
        b"cmap": cmap(),
        b"glyf": square,
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0,
                             1000, 0, 0, 0, -200, 1000, 800, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 90, 1000, 0, 0, 900,
                             1, 0, 0, 0, 0, 0, 0, 0, 2),
        b"hmtx": struct.pack(">HhHh", 500, 0, 1000, 100),
        b"loca": struct.pack(">HHH", 0, 0, len(square) // 2),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 2, 4, 1, 0, 0, 1, 0, 0, 0, 0, 0,
                             0, 0, 0),
    }
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory = struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, len(tags) * 16 - 64)
    data = b""
    for tag in tags:
        t = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(t), offset + len(data), len(t))
        data += t + b"\0" * (-len(t) % 4)
    return directory + data


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(font())
