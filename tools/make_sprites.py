#!/usr/bin/env python3
"""Makes the HUD's sprites in content/sprites/: the zoom slider's arc, the loadout buttons'
faces and the pain flash's red vignettes. Plain shapes drawn here with Python's standard
library only (zlib for the PNG stream); white where the HUD tints them.

Run it by hand when a sprite changes (the build never does); the PNGs are kept in the
repository. The random generator is seeded, so a run draws the same pictures every time.

    tools/make_sprites.py [--out DIR]
"""

import argparse
import math
import os
import random
import struct
import zlib


def png(path, width, height, pixel):
    """Writes an 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a) in 0..1, y from the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            for c in pixel(x + 0.5, y + 0.5):
                rows.append(max(0, min(255, int(round(c * 255)))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def smoothstep(e0, e1, v):
    t = max(0.0, min(1.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def ring(size, outer, inner):
    """A white ring, soft by one pixel at both edges."""
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        a = smoothstep(inner - 1, inner, d) * (1 - smoothstep(outer - 1, outer, d))
        return (1, 1, 1, a)

    return pixel


def frame(width, height, border, radius, fill_alpha):
    """A rounded rectangle: a solid white border round a see-through white fill."""

    def inside(x, y, inset):
        r = max(radius - inset, 0.0)
        cx = min(max(x, inset + r), width - inset - r)
        cy = min(max(y, inset + r), height - inset - r)
        return r + 0.5 - math.hypot(x - cx, y - cy)

    def pixel(x, y):
        edge = max(0.0, min(1.0, inside(x, y, 0)))
        core = max(0.0, min(1.0, inside(x, y, border)))
        return (1, 1, 1, edge * (fill_alpha + (1 - fill_alpha) * (1 - core)))

    return pixel


def vignette(width, height, seed):
    """Red towards the edges with darker blotches, clear in the middle."""
    rnd = random.Random(seed)
    blotches = [(rnd.random() * width, rnd.choice([rnd.random() * 0.25, 0.75 + rnd.random() * 0.25]) * height,
                 rnd.uniform(10, 28)) for _ in range(14)]

    def pixel(x, y):
        nx, ny = (x / width - 0.5) * 2, (y / height - 0.5) * 2
        d = math.sqrt(nx * nx * 0.8 + ny * ny)
        a = smoothstep(0.55, 1.25, d) * 0.9
        dark = 0.0
        for bx, by, r in blotches:
            dark = max(dark, 1 - smoothstep(r * 0.5, r, math.hypot(x - bx, y - by)))
        a = min(1.0, a + dark * 0.5 * smoothstep(0.3, 0.9, d))
        return (0.75 - 0.3 * dark, 0.02, 0.02, a)

    return pixel


SPRITES = {
    "zoom_arc": (128, 128, ring(128, 62, 50)),
    "loadout_selected": (170, 96, frame(170, 96, 6, 14, 0.35)),
    "loadout_deselected": (150, 84, frame(150, 84, 3, 12, 0.2)),
    "pain_vignette_1": (256, 144, vignette(256, 144, 1)),
    "pain_vignette_2": (256, 144, vignette(256, 144, 2)),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "sprites"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, (w, h, pixel) in SPRITES.items():
        png(os.path.join(args.out, name + ".png"), w, h, pixel)
        print(name)


if __name__ == "__main__":
    main()
