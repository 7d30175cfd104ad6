#!/usr/bin/env python3
"""Makes the HUD's sprites in content/sprites/: the zoom slider's arc, the loadout buttons'
faces, the pain flash's red vignettes, the buttons' icons (medical kit, air strike, armour,
pause, automatic fire, the weapons, the on-screen controls), the crosshair, the health bar's frame,
the gift crate shut and open with the glow behind it, and the plain self-drawn store's offer cards,
buttons and prompt. Plain shapes
drawn here with Python's standard library only (zlib for the PNG stream); white where the HUD
tints them. The title and the screens' backgrounds are rendered by tools/blender/screens.py.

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


class Canvas:
    """RGBA in 0..1, shapes filled with 4x4 supersampled coverage and painted over."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def fill(self, inside, colour, box=None):
        """inside(x, y) -> bool at a sample point; box = (x0, y0, x1, y1) limits the work."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        r, g, b, a = colour
        for y in range(y0, y1):
            row = self.px[y]
            for x in range(x0, x1):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        if inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4):
                            hits += 1
                if not hits:
                    continue
                ca = a * hits / 16
                dr, dg, db, da = row[x]
                oa = ca + da * (1 - ca)
                if oa <= 0:
                    continue
                row[x] = ((r * ca + dr * da * (1 - ca)) / oa, (g * ca + dg * da * (1 - ca)) / oa,
                          (b * ca + db * da * (1 - ca)) / oa, oa)

    def polygon(self, pts, colour, grow=0.0):
        pts = [(x * self.w, y * self.h) for x, y in pts]
        if grow:
            cx = sum(p[0] for p in pts) / len(pts)
            cy = sum(p[1] for p in pts) / len(pts)
            pts = [(x + (x - cx) / max(1e-6, math.hypot(x - cx, y - cy)) * grow,
                    y + (y - cy) / max(1e-6, math.hypot(x - cx, y - cy)) * grow) for x, y in pts]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]

        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c

        self.fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0, grow=0.0):
        x0, y0, x1, y1 = x0 * self.w - grow, y0 * self.h - grow, x1 * self.w + grow, y1 * self.h + grow
        r = radius * self.w + grow if radius else 0.0

        def inside(x, y):
            cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
            return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(x - cx, y - cy) <= r + 1e-9
        self.fill(inside, colour, (x0, y0, x1, y1))

    def circle(self, cx, cy, radius, colour, inner=0.0, grow=0.0):
        cx, cy, ro, ri = cx * self.w, cy * self.h, radius * self.w + grow, max(0.0, inner * self.w - grow)

        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            return ri <= d <= ro
        self.fill(inside, colour, (cx - ro, cy - ro, cx + ro, cy + ro))

    def pixel(self, x, y):
        return self.px[int(y)][int(x)]


WHITE = (1.0, 1.0, 1.0, 1.0)
SHADOW = (0.0, 0.0, 0.0, 0.55)


def medkit_icon():
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.rect(0.36, 0.16, 0.64, 0.32, col, radius=0.04, grow=grow)
        c.rect(0.12, 0.26, 0.88, 0.84, col, radius=0.08, grow=grow)
    c.rect(0.42, 0.2, 0.58, 0.3, (0, 0, 0, 0.0))
    red = (0.85, 0.1, 0.1, 1)
    c.rect(0.43, 0.36, 0.57, 0.76, red)
    c.rect(0.3, 0.49, 0.7, 0.63, red)
    return c


def air_strike_icon():
    """A jet seen from above, diving onto a target ring."""
    c = Canvas(128, 128)
    jet = [(0.5, 0.06), (0.55, 0.2), (0.56, 0.32), (0.9, 0.5), (0.9, 0.56), (0.56, 0.48),
           (0.55, 0.64), (0.68, 0.74), (0.68, 0.78), (0.5, 0.74), (0.32, 0.78), (0.32, 0.74),
           (0.45, 0.64), (0.44, 0.48), (0.1, 0.56), (0.1, 0.5), (0.44, 0.32), (0.45, 0.2)]
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.circle(0.5, 0.83, 0.14, col, inner=0.1, grow=grow)
        c.polygon(jet, col, grow=grow)
    c.circle(0.5, 0.83, 0.035, (0.9, 0.15, 0.1, 1))
    return c


def armour_icon():
    shield = [(0.5, 0.08), (0.86, 0.2), (0.82, 0.56), (0.66, 0.78), (0.5, 0.92), (0.34, 0.78),
              (0.18, 0.56), (0.14, 0.2)]
    inner = [(0.5, 0.2), (0.74, 0.28), (0.71, 0.54), (0.6, 0.7), (0.5, 0.79), (0.5, 0.2)]
    c = Canvas(128, 128)
    c.polygon(shield, SHADOW, grow=2.5)
    c.polygon(shield, WHITE)
    c.polygon(inner, (0.7, 0.74, 0.78, 1))
    return c


def pause_icon():
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.rect(0.28, 0.2, 0.43, 0.8, col, radius=0.03, grow=grow)
        c.rect(0.57, 0.2, 0.72, 0.8, col, radius=0.03, grow=grow)
    return c


def auto_fire_icon():
    """Three rounds side by side under a circling arrow: the gun fires by itself."""
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        for x in (0.3, 0.5, 0.7):
            c.polygon([(x - 0.06, 0.86), (x - 0.06, 0.56), (x - 0.045, 0.47), (x, 0.4),
                       (x + 0.045, 0.47), (x + 0.06, 0.56), (x + 0.06, 0.86)], col, grow=grow)
        arc = []
        for i in range(25):
            a = math.radians(200 + i * 6.5)
            arc.append((0.5 + math.cos(a) * 0.34, 0.42 + math.sin(a) * 0.26))
        for i in range(24, -1, -1):
            a = math.radians(200 + i * 6.5)
            arc.append((0.5 + math.cos(a) * 0.26, 0.42 + math.sin(a) * 0.19))
        c.polygon(arc, col, grow=grow)
        end = math.radians(200 + 24 * 6.5)
        ex, ey = 0.5 + math.cos(end) * 0.3, 0.42 + math.sin(end) * 0.225
        c.polygon([(ex - 0.09, ey - 0.05), (ex + 0.07, ey - 0.06), (ex + 0.0, ey + 0.09)], col,
                  grow=grow)
    return c


def weapon_icon(parts, width=256, height=96):
    def make():
        c = Canvas(width, height)
        for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
            for pts in parts:
                c.polygon(pts, col, grow=grow)
        return c
    return make


RIFLE = [[(0.04, 0.36), (0.22, 0.4), (0.3, 0.32), (0.62, 0.32), (0.66, 0.36), (0.95, 0.36),
          (0.95, 0.44), (0.7, 0.44), (0.68, 0.52), (0.56, 0.52), (0.5, 0.8), (0.43, 0.78),
          (0.47, 0.52), (0.4, 0.52), (0.36, 0.7), (0.29, 0.7), (0.31, 0.52), (0.2, 0.52),
          (0.04, 0.66)],
         [(0.36, 0.32), (0.38, 0.2), (0.5, 0.2), (0.52, 0.32)]]
SNIPER = [[(0.02, 0.42), (0.2, 0.44), (0.26, 0.4), (0.6, 0.4), (0.6, 0.43), (0.98, 0.43),
           (0.98, 0.48), (0.6, 0.48), (0.58, 0.54), (0.36, 0.54), (0.32, 0.72), (0.26, 0.72),
           (0.28, 0.54), (0.18, 0.54), (0.02, 0.66)],
          [(0.3, 0.36), (0.3, 0.22), (0.34, 0.18), (0.58, 0.18), (0.6, 0.22), (0.6, 0.36)],
          [(0.7, 0.48), (0.74, 0.48), (0.8, 0.86), (0.77, 0.86)]]
KNIFE = [[(0.06, 0.44), (0.36, 0.44), (0.36, 0.56), (0.06, 0.56)],
         [(0.36, 0.32), (0.4, 0.32), (0.4, 0.68), (0.36, 0.68)],
         [(0.4, 0.42), (0.82, 0.42), (0.94, 0.5), (0.82, 0.6), (0.4, 0.58)]]
ROCKET = [[(0.04, 0.38), (0.9, 0.38), (0.9, 0.6), (0.04, 0.6)],
          [(0.9, 0.34), (0.98, 0.32), (0.98, 0.66), (0.9, 0.64)],
          [(0.4, 0.6), (0.46, 0.6), (0.44, 0.82), (0.38, 0.82)],
          [(0.58, 0.6), (0.64, 0.6), (0.62, 0.76), (0.56, 0.76)],
          [(0.5, 0.38), (0.5, 0.24), (0.6, 0.24), (0.6, 0.38)]]


def grenade_icon():
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.circle(0.5, 0.6, 0.28, col, grow=grow)
        c.rect(0.42, 0.2, 0.58, 0.34, col, grow=grow)
        c.polygon([(0.56, 0.22), (0.8, 0.3), (0.78, 0.36), (0.56, 0.3)], col, grow=grow)
        c.circle(0.34, 0.22, 0.08, col, inner=0.05, grow=grow)
    grooves = (0.45, 0.47, 0.5, 1.0)
    c.rect(0.24, 0.58, 0.76, 0.62, grooves)
    c.rect(0.48, 0.33, 0.52, 0.87, grooves)
    return c


def crosshair():
    """Four ticks round a gap and a centre dot, white with a dark edge."""
    c = Canvas(64, 64)
    ticks = [(0.47, 0.06, 0.53, 0.34), (0.47, 0.66, 0.53, 0.94), (0.06, 0.47, 0.34, 0.53),
             (0.66, 0.47, 0.94, 0.53)]
    for grow, col in ((1.5, SHADOW), (0.0, WHITE)):
        for t in ticks:
            c.rect(*t, col, grow=grow)
        c.circle(0.5, 0.5, 0.035, col, grow=grow)
    return c


def health_frame():
    """The health bar's frame: a slanted outline with notches every tenth, clear inside."""
    c = Canvas(256, 40)
    outer = [(0.02, 0.1), (0.98, 0.1), (0.95, 0.9), (0.0, 0.9)]
    c.polygon(outer, SHADOW, grow=2.0)
    c.polygon(outer, WHITE)
    c.polygon([(0.035, 0.25), (0.96, 0.25), (0.938, 0.75), (0.02, 0.75)], (0, 0, 0, 0))
    # Cut the inside clear: painting transparency does not erase, so rebuild the alpha.
    for y in range(c.h):
        for x in range(c.w):
            u, v = (x + 0.5) / c.w, (y + 0.5) / c.h
            if 0.25 < v < 0.75 and 0.035 + (0.75 - v) * 0.0 < u < 0.958 - (v - 0.25) * 0.044:
                c.px[y][x] = (0.0, 0.0, 0.0, 0.25)
    for i in range(1, 10):
        x = 0.035 + i * 0.092
        c.rect(x - 0.002, 0.25, x + 0.002, 0.4, (1, 1, 1, 0.6))
    return c


def fire_icon():
    """A round with muzzle lines: the trigger."""
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.polygon([(0.38, 0.9), (0.38, 0.42), (0.41, 0.3), (0.5, 0.16), (0.59, 0.3), (0.62, 0.42),
                   (0.62, 0.9)], col, grow=grow)
        for x0, x1, y0, y1 in ((0.2, 0.28, 0.3, 0.16), (0.8, 0.72, 0.3, 0.16)):
            c.polygon([(x0, y0), (x0 + 0.04, y0 + 0.02), (x1 + 0.02, y1 + 0.02), (x1 - 0.02, y1)],
                      col, grow=grow)
    c.rect(0.38, 0.56, 0.62, 0.6, (0.45, 0.47, 0.5, 1.0))
    return c


def arrow_icon(down):
    """A thick arrow up (jump) or a bar with a chevron pressing down (crouch)."""
    def flip(pts):
        return [(x, 1 - y) for x, y in pts] if down else pts

    c = Canvas(128, 128)
    head = [(0.5, 0.1), (0.86, 0.5), (0.64, 0.5), (0.64, 0.7), (0.36, 0.7), (0.36, 0.5),
            (0.14, 0.5)]
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.polygon(flip(head), col, grow=grow)
        y0, y1 = (0.04, 0.12) if down else (0.8, 0.9)
        c.rect(0.2, y0, 0.8, y1, col, radius=0.02, grow=grow)
    return c


def reload_icon():
    """A magazine inside a circling arrow."""
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        arc = []
        for i in range(31):
            a = math.radians(-60 + i * 9)
            arc.append((0.5 + math.cos(a) * 0.4, 0.5 + math.sin(a) * 0.4))
        for i in range(30, -1, -1):
            a = math.radians(-60 + i * 9)
            arc.append((0.5 + math.cos(a) * 0.31, 0.5 + math.sin(a) * 0.31))
        c.polygon(arc, col, grow=grow)
        a = math.radians(-60)
        ex, ey = 0.5 + math.cos(a) * 0.355, 0.5 + math.sin(a) * 0.355
        c.polygon([(ex - 0.13, ey - 0.02), (ex + 0.1, ey - 0.09), (ex + 0.05, ey + 0.14)], col,
                  grow=grow)
        c.polygon([(0.42, 0.3), (0.56, 0.3), (0.6, 0.7), (0.46, 0.7)], col, grow=grow)
    c.rect(0.43, 0.34, 0.55, 0.37, (0.45, 0.47, 0.5, 1.0))
    return c


def melee_icon():
    """A combat knife, blade up and to the right."""
    c = Canvas(128, 128)
    blade = [(0.88, 0.1), (0.8, 0.3), (0.46, 0.64), (0.36, 0.54), (0.72, 0.2)]
    guard = [(0.28, 0.56), (0.36, 0.48), (0.54, 0.66), (0.46, 0.74)]
    grip = [(0.34, 0.6), (0.42, 0.68), (0.2, 0.9), (0.12, 0.82)]
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        for part in (blade, guard, grip):
            c.polygon(part, col, grow=grow)
    c.polygon([(0.83, 0.16), (0.78, 0.27), (0.5, 0.55), (0.46, 0.51), (0.74, 0.23)],
              (0.7, 0.74, 0.78, 1))
    c.polygon(grip, (0.3, 0.3, 0.32, 1))
    return c


def zoom_icon():
    """A scope's view: a ring with a cross through it."""
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.circle(0.5, 0.5, 0.38, col, inner=0.3, grow=grow)
        c.rect(0.47, 0.06, 0.53, 0.94, col, grow=grow)
        c.rect(0.06, 0.47, 0.94, 0.53, col, grow=grow)
    c.circle(0.5, 0.5, 0.05, (0.9, 0.15, 0.1, 1))
    return c


def use_icon():
    """An open hand reaching for something."""
    c = Canvas(128, 128)
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.rect(0.3, 0.5, 0.72, 0.9, col, radius=0.08, grow=grow)
        for x, top in ((0.3, 0.28), (0.41, 0.16), (0.52, 0.14), (0.63, 0.2)):
            c.rect(x, top, x + 0.09, 0.6, col, radius=0.045, grow=grow)
        c.polygon([(0.72, 0.62), (0.88, 0.42), (0.94, 0.48), (0.78, 0.78)], col, grow=grow)
    return c


def switch_icon():
    """Two arrows passing each other: change weapon."""
    c = Canvas(128, 128)
    top = [(0.12, 0.3), (0.66, 0.3), (0.66, 0.16), (0.9, 0.36), (0.66, 0.56), (0.66, 0.42),
           (0.12, 0.42)]
    bottom = [(1 - x, y + 0.32) for x, y in top]
    for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
        c.polygon(top, col, grow=grow)
        c.polygon(bottom, col, grow=grow)
    return c


def paste(dst, src, ox, oy):
    """Lays the canvas src over dst with its top-left corner at pixel (ox, oy)."""
    for y in range(src.h):
        for x in range(src.w):
            r, g, b, a = src.px[y][x]
            tx, ty = x + ox, y + oy
            if a <= 0 or not (0 <= tx < dst.w and 0 <= ty < dst.h):
                continue
            dr, dg, db, da = dst.px[ty][tx]
            oa = a + da * (1 - a)
            dst.px[ty][tx] = ((r * a + dr * da * (1 - a)) / oa, (g * a + dg * da * (1 - a)) / oa,
                              (b * a + db * da * (1 - a)) / oa, oa)


CRATE_WOOD = (0.55, 0.36, 0.17, 1.0)
CRATE_DARK = (0.33, 0.2, 0.09, 1.0)
CRATE_BAND = (0.85, 0.66, 0.2, 1.0)
GLOW = (1.0, 0.86, 0.4, 1.0)


def crate(open_lid):
    """The gift crate: planked wood in gold bands, shut, or with its lid up and light inside."""
    c = Canvas(256, 224)
    if open_lid:
        c.polygon([(0.16, 0.42), (0.84, 0.42), (0.95, 0.05), (0.05, 0.05)], (1.0, 0.9, 0.5, 0.45))
        c.rect(0.12, 0.38, 0.88, 0.48, (0.16, 0.1, 0.04, 1.0))
        for i, (cx, cy) in enumerate(((0.38, 0.4), (0.52, 0.36), (0.64, 0.41), (0.46, 0.43))):
            c.circle(cx, cy, 0.055, CRATE_DARK)
            c.circle(cx, cy, 0.045, (1.0, 0.8, 0.2, 1.0))
        lid = [(0.1, 0.36), (0.2, 0.06), (0.3, 0.02), (0.2, 0.34)]
        c.polygon(lid, CRATE_DARK, grow=3.0)
        c.polygon(lid, CRATE_WOOD)
    else:
        c.rect(0.08, 0.3, 0.92, 0.46, CRATE_DARK, radius=0.02)
        c.rect(0.1, 0.32, 0.9, 0.44, CRATE_WOOD)
        c.rect(0.44, 0.3, 0.56, 0.46, CRATE_BAND)
    c.rect(0.1, 0.46, 0.9, 0.96, CRATE_DARK, radius=0.02)
    c.rect(0.13, 0.49, 0.87, 0.93, CRATE_WOOD)
    for y in (0.62, 0.78):
        c.rect(0.13, y, 0.87, y + 0.015, CRATE_DARK)
    c.rect(0.44, 0.46, 0.56, 0.96, CRATE_BAND)
    c.rect(0.1, 0.46, 0.9, 0.5, CRATE_BAND)
    return c


def gift_glow(turn):
    """Soft golden rays round the middle on the night-blue of the menu's panels, opaque so the
    gift covers what it opens over; the two turns alternate while the crate waits."""
    size, rays = 256, 12
    back = (0.06, 0.09, 0.13)

    def pixel(x, y):
        dx, dy = x - size / 2, y - size / 2
        d = math.hypot(dx, dy) / (size / 2)
        angle = (math.atan2(dy, dx) / (2 * math.pi) * rays + turn) % 1.0
        ray = smoothstep(0.35, 0.5, angle) * (1 - smoothstep(0.5, 0.65, angle))
        a = (0.25 + 0.5 * ray) * (1 - smoothstep(0.2, 1.0, d))
        return tuple(b + (g - b) * a for b, g in zip(back, GLOW[:3])) + (1.0,)

    return pixel


def shine_rays():
    """The same golden rays on nothing, to turn behind a pop-up's figures."""
    size, rays = 256, 12

    def pixel(x, y):
        dx, dy = x - size / 2, y - size / 2
        d = math.hypot(dx, dy) / (size / 2)
        angle = (math.atan2(dy, dx) / (2 * math.pi) * rays) % 1.0
        ray = smoothstep(0.35, 0.5, angle) * (1 - smoothstep(0.5, 0.65, angle))
        return tuple(GLOW[:3]) + ((0.1 + 0.7 * ray) * (1 - smoothstep(0.15, 1.0, d)),)

    return pixel


STORE_CARD = (0.14, 0.2, 0.29, 0.95)
STORE_EDGE = (0.94, 0.75, 0.25, 1.0)


def store_card(icon, tint):
    """An offer card of the plain self-drawn store: a framed panel with the item's icon."""
    c = Canvas(280, 170)
    c.rect(0.0, 0.0, 1.0, 1.0, STORE_EDGE, radius=0.05)
    c.rect(0.015, 0.025, 0.985, 0.975, STORE_CARD, radius=0.045)
    c.rect(0.015, 0.62, 0.985, 0.975, (tint[0], tint[1], tint[2], 0.6), radius=0.045)
    paste(c, icon(), 76, 4)
    return c


def store_armour_card():
    """The armour offer of the self-drawn store with armour: a low card, its icon at the left."""
    c = Canvas(280, 90)
    c.rect(0.0, 0.0, 1.0, 1.0, STORE_EDGE, radius=0.05)
    c.rect(0.012, 0.04, 0.988, 0.96, STORE_CARD, radius=0.045)
    c.rect(0.3, 0.04, 0.988, 0.96, (0.29, 0.42, 0.23, 0.6), radius=0.045)
    icon = armour_icon()
    small = Canvas(80, 80)
    for y in range(80):
        for x in range(80):
            # The mean of the icon's pixels under this one, weighted by their alpha.
            x0, y0 = x * icon.w / 80, y * icon.h / 80
            acc, n = [0.0, 0.0, 0.0, 0.0], 0
            for sy in range(int(y0), int(y0 + icon.h / 80)):
                for sx in range(int(x0), int(x0 + icon.w / 80)):
                    r, g, b, a = icon.px[sy][sx]
                    acc = [acc[0] + r * a, acc[1] + g * a, acc[2] + b * a, acc[3] + a]
                    n += 1
            a = acc[3] / n if n else 0.0
            small.px[y][x] = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a) if acc[3] else (0, 0, 0, 0)
    paste(c, small, 6, 5)
    return c


def store_button(colour):
    c = Canvas(200, 90)
    c.rect(0.0, 0.0, 1.0, 1.0, (0.0, 0.0, 0.0, 0.5), radius=0.1)
    c.rect(0.02, 0.04, 0.98, 0.92, colour, radius=0.09)
    c.rect(0.05, 0.08, 0.95, 0.4, (1.0, 1.0, 1.0, 0.18), radius=0.07)
    return c


def results_button(glyph):
    """A button of the results page carrying a white glyph in the middle of a blue plate."""
    def draw():
        c = Canvas(220, 70)
        c.rect(0.0, 0.0, 1.0, 1.0, (0.0, 0.0, 0.0, 0.5), radius=0.08)
        c.rect(0.015, 0.05, 0.985, 0.9, (0.18, 0.44, 0.69, 1.0), radius=0.07)
        c.rect(0.04, 0.1, 0.96, 0.42, (1.0, 1.0, 1.0, 0.16), radius=0.06)
        for grow, col in ((2.0, SHADOW), (0.0, WHITE)):
            glyph(c, col, grow)
        return c
    return draw


def star_glyph(c, col, grow):
    """A five-pointed star: rate the game."""
    pts = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        r = 0.36 if i % 2 == 0 else 0.15
        # The plate is wider than tall: scale x so the star stays round.
        pts.append((0.5 + math.cos(a) * r * c.h / c.w, 0.5 + math.sin(a) * r))
    c.polygon(pts, col, grow)


def tiles_glyph(c, col, grow):
    """Four tiles in a square, the top right one turned: more games."""
    s = 0.24 * c.h / c.w  # a tile's width as a share of the plate
    gap = 0.06 * c.h / c.w
    x0 = 0.5 - s - gap / 2
    for col_i, row_i in ((0, 0), (0, 1), (1, 1)):
        x = x0 + col_i * (s + gap)
        y = 0.5 - 0.24 - 0.03 + row_i * 0.3
        c.rect(x, y, x + s, y + 0.24, col, radius=0.012, grow=grow)
    cx, cy, r = x0 + s + gap + s / 2, 0.5 - 0.15, 0.17
    c.polygon([(cx, cy - r), (cx + r * c.h / c.w, cy), (cx, cy + r), (cx - r * c.h / c.w, cy)],
              col, grow)


def store_prompt():
    c = Canvas(600, 300)
    c.rect(0.0, 0.0, 1.0, 1.0, STORE_EDGE, radius=0.03)
    c.rect(0.01, 0.02, 0.99, 0.98, (0.1, 0.14, 0.21, 0.98), radius=0.028)
    paste(c, medkit_icon(), 16, 16)
    return c


def note_shape(c, col, grow):
    """Two joined eighth notes."""
    c.circle(0.3, 0.72, 0.1, col, grow=grow)
    c.circle(0.66, 0.64, 0.1, col, grow=grow)
    c.rect(0.34, 0.22, 0.41, 0.72, col, grow=grow)
    c.rect(0.7, 0.14, 0.77, 0.64, col, grow=grow)
    c.polygon([(0.34, 0.22), (0.77, 0.14), (0.77, 0.26), (0.34, 0.34)], col, grow=grow)


def speaker_shape(c, col, grow, waves):
    c.polygon([(0.12, 0.38), (0.28, 0.38), (0.5, 0.18), (0.5, 0.82), (0.28, 0.62), (0.12, 0.62)],
              col, grow=grow)
    if waves:
        for r in (0.2, 0.32):
            arc = []
            for i in range(13):
                a = math.radians(-50 + i * (100 / 12))
                arc.append((0.5 + math.cos(a) * r, 0.5 + math.sin(a) * r))
            for i in range(12, -1, -1):
                a = math.radians(-50 + i * (100 / 12))
                arc.append((0.5 + math.cos(a) * (r - 0.06), 0.5 + math.sin(a) * (r - 0.06)))
            c.polygon(arc, col, grow=grow)


def strike(c):
    """A red bar across the icon: switched off."""
    bar = [(0.14, 0.2), (0.2, 0.14), (0.86, 0.8), (0.8, 0.86)]
    c.polygon(bar, SHADOW, grow=2.5)
    c.polygon(bar, (0.85, 0.1, 0.1, 1))


def music_icon(on):
    def draw():
        c = Canvas(128, 128)
        for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
            note_shape(c, col, grow)
        if not on:
            strike(c)
        return c
    return draw


def sound_icon(on):
    def draw():
        c = Canvas(128, 128)
        for grow, col in ((2.5, SHADOW), (0.0, WHITE)):
            speaker_shape(c, col, grow, on)
        if not on:
            strike(c)
        return c
    return draw


def spinner():
    """Three quarters of a ring: the loading spinner, turned by the screen."""
    c = Canvas(64, 64)
    arc_out, arc_in = [], []
    for i in range(28):
        a = math.radians(i * (270 / 27))
        arc_out.append((0.5 + math.cos(a) * 0.44, 0.5 + math.sin(a) * 0.44))
        arc_in.append((0.5 + math.cos(a) * 0.3, 0.5 + math.sin(a) * 0.3))
    ring_pts = arc_out + arc_in[::-1]
    c.polygon(ring_pts, SHADOW, grow=1.5)
    c.polygon(ring_pts, WHITE)
    return c


CANVASES = {
    "icon_medkit": medkit_icon,
    "icon_air_strike": air_strike_icon,
    "icon_armour": armour_icon,
    "icon_pause": pause_icon,
    "icon_auto_fire": auto_fire_icon,
    "icon_grenade": grenade_icon,
    "weapon_assault_rifle": weapon_icon(RIFLE),
    "weapon_sniper_rifle": weapon_icon(SNIPER),
    "weapon_knife": weapon_icon(KNIFE),
    "weapon_rocket_launcher": weapon_icon(ROCKET),
    "weapon_grenade": grenade_icon,
    "crosshair": crosshair,
    "health_frame": health_frame,
    "icon_fire": fire_icon,
    "icon_jump": lambda: arrow_icon(False),
    "icon_crouch": lambda: arrow_icon(True),
    "icon_reload": reload_icon,
    "icon_melee": melee_icon,
    "icon_zoom": zoom_icon,
    "icon_use": use_icon,
    "icon_switch": switch_icon,
    "gift_crate_closed": lambda: crate(False),
    "gift_crate_open": lambda: crate(True),
    "store_offer_medkit": lambda: store_card(medkit_icon, (0.55, 0.17, 0.17)),
    "store_offer_air_strike": lambda: store_card(air_strike_icon, (0.42, 0.29, 0.54)),
    "store_offer_armour": store_armour_card,
    "store_button_play": lambda: store_button((0.24, 0.55, 0.24, 1.0)),
    "store_button": lambda: store_button((0.18, 0.44, 0.69, 1.0)),
    "store_prompt": store_prompt,
    "button_rate_us": results_button(star_glyph),
    "button_more_games": results_button(tiles_glyph),
    "icon_music_on": music_icon(True),
    "icon_music_off": music_icon(False),
    "icon_sound_on": sound_icon(True),
    "icon_sound_off": sound_icon(False),
    "spinner": spinner,
}

SPRITES = {
    "zoom_arc": (128, 128, ring(128, 62, 50)),
    "loadout_selected": (170, 96, frame(170, 96, 6, 14, 0.35)),
    "loadout_deselected": (150, 84, frame(150, 84, 3, 12, 0.2)),
    "pain_vignette_1": (256, 144, vignette(256, 144, 1)),
    "pain_vignette_2": (256, 144, vignette(256, 144, 2)),
    "gift_glow_1": (256, 256, gift_glow(0.0)),
    "gift_glow_2": (256, 256, gift_glow(0.5)),
    "shine_rays": (256, 256, shine_rays()),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "sprites"))
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, (w, h, pixel) in SPRITES.items():
        if args.only and name not in args.only:
            continue
        png(os.path.join(args.out, name + ".png"), w, h, pixel)
        print(name)
    for name, draw in CANVASES.items():
        if args.only and name not in args.only:
            continue
        c = draw()
        png(os.path.join(args.out, name + ".png"), c.w, c.h, c.pixel)
        print(name)


if __name__ == "__main__":
    main()
