#!/usr/bin/env python3
"""Makes the surface textures in content/textures/: tileable base-colour maps and, where a
surface has relief, a matching tangent-space normal map (NAME_n.png). Drawn here with Python's
standard library only: tileable value noise, a few shapes, and normals from the height field.

Greyscale maps (camo, armour, corrugated, fabric) are tinted by the material that uses them, so
one map serves many colours. The random generator is seeded per map, so a run draws the same
pictures every time; the models are made from these files (tools/make_models.sh).

    tools/make_textures.py [--out DIR] [--only NAME...]
"""

import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sprites import png  # noqa: E402

SIZE = 256


class Noise:
    """Value noise that wraps at `period` lattice cells, so a map built from it tiles."""

    def __init__(self, period, seed):
        rnd = random.Random(seed)
        self.p = period
        self.v = [[rnd.random() for _ in range(period)] for _ in range(period)]

    def at(self, u, v):
        """u, v in 0..1 over the tile."""
        x, y = u * self.p, v * self.p
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        p = self.p
        a = self.v[y0 % p][x0 % p]
        b = self.v[y0 % p][(x0 + 1) % p]
        c = self.v[(y0 + 1) % p][x0 % p]
        d = self.v[(y0 + 1) % p][(x0 + 1) % p]
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


class Fbm:
    def __init__(self, base, octaves, seed):
        self.layers = [Noise(base << i, seed * 31 + i) for i in range(octaves)]

    def at(self, u, v):
        total, amp, norm = 0.0, 1.0, 0.0
        for n in self.layers:
            total += n.at(u, v) * amp
            norm += amp
            amp *= 0.5
        return total / norm


def field(fn, size=SIZE):
    return [[fn((x + 0.5) / size, (y + 0.5) / size) for x in range(size)] for y in range(size)]


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def smoothstep(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def write_colour(path, grid):
    size = len(grid)
    png(path, size, size, lambda x, y: tuple(grid[int(y)][int(x)]) + (1.0,))


def write_normal(path, height, strength):
    """Tangent-space normals (OpenGL style, green up) from a wrapped height field."""
    size = len(height)

    def pixel(x, y):
        x, y = int(x), int(y)
        dx = height[y][(x + 1) % size] - height[y][(x - 1) % size]
        dy = height[(y + 1) % size][x] - height[(y - 1) % size][x]
        nx, ny, nz = -dx * strength, dy * strength, 1.0
        n = math.sqrt(nx * nx + ny * ny + nz * nz)
        return (nx / n * 0.5 + 0.5, ny / n * 0.5 + 0.5, nz / n * 0.5 + 0.5, 1.0)

    png(path, size, size, pixel)


# Each map returns (colour grid, height grid or None, normal strength).


def concrete():
    base, fine = Fbm(4, 5, 11), Noise(128, 12)
    stain = Fbm(2, 3, 13)
    rnd = random.Random(14)
    pits = [(rnd.random(), rnd.random(), rnd.uniform(0.002, 0.006)) for _ in range(70)]

    def h(u, v):
        d = 0.0
        for pu, pv, r in pits:
            du, dv = min(abs(u - pu), 1 - abs(u - pu)), min(abs(v - pv), 1 - abs(v - pv))
            if du < r and dv < r and du * du + dv * dv < r * r:
                d = 1.0
        seam = 1 - smoothstep(0.0, 0.006, min(abs(u - 0.5), u, 1 - u))
        return base.at(u, v) * 0.5 + fine.at(u, v) * 0.25 - d * 0.4 - seam * 0.5

    height = field(h)
    colour = []
    for y, row in enumerate(height):
        out = []
        for x, hv in enumerate(row):
            s = stain.at((x + 0.5) / SIZE, (y + 0.5) / SIZE)
            g = 0.42 + hv * 0.35 - smoothstep(0.55, 0.8, s) * 0.12
            out.append((g * 1.0, g * 0.98, g * 0.94))
        colour.append(out)
    return colour, height, 3.0


def metal():
    """Steel plate: brushed streaks, a plate seam with rivets, scuffs."""
    streak = Noise(64, 21)
    scuff = Fbm(8, 4, 22)

    def h(u, v):
        seam = 1 - smoothstep(0.0, 0.008, min(abs(v - 0.5), v, 1 - v))
        rivet = 0.0
        for i in range(8):
            cu, cv = (i + 0.5) / 8, 0.5
            for dv in (-0.04, 0.04):
                d = math.hypot(u - cu, v - (cv + dv))
                rivet = max(rivet, 1 - smoothstep(0.006, 0.012, d))
        for i in range(8):
            cu = (i + 0.5) / 8
            for cv in (0.04, 0.96):
                d = math.hypot(u - cu, v - cv)
                rivet = max(rivet, 1 - smoothstep(0.006, 0.012, d))
        return streak.at(u * 0.05, v) * 0.15 + rivet * 0.7 - seam * 0.6

    height = field(h)
    colour = []
    for y, row in enumerate(height):
        out = []
        for x, hv in enumerate(row):
            s = scuff.at((x + 0.5) / SIZE, (y + 0.5) / SIZE)
            g = 0.5 + hv * 0.3 + (s - 0.5) * 0.15
            out.append((g * 0.96, g * 0.98, g))
        colour.append(out)
    return colour, height, 4.0


def sand():
    dunes, grain = Fbm(3, 4, 31), Noise(128, 32)

    def h(u, v):
        warp = dunes.at(u, v)
        ripple = 0.5 + 0.5 * math.sin((v * 12 + warp * 3) * 2 * math.pi)
        return ripple * 0.35 + warp * 0.4 + grain.at(u, v) * 0.25

    height = field(h)
    colour = [[mix((0.62, 0.5, 0.32), (0.84, 0.72, 0.5), hv) for hv in row] for row in height]
    return colour, height, 2.0


def snow():
    drift, sparkle = Fbm(3, 5, 41), Noise(128, 42)

    def h(u, v):
        return drift.at(u, v) * 0.8 + sparkle.at(u, v) * 0.2

    height = field(h)
    colour = [[mix((0.74, 0.8, 0.88), (0.97, 0.98, 1.0), smoothstep(0.3, 0.75, hv)) for hv in row]
              for row in height]
    return colour, height, 1.5


def dirt():
    base, grain = Fbm(4, 5, 51), Noise(128, 52)
    rnd = random.Random(53)
    stones = [(rnd.random(), rnd.random(), rnd.uniform(0.006, 0.02)) for _ in range(40)]

    def h(u, v):
        s = 0.0
        for pu, pv, r in stones:
            du, dv = min(abs(u - pu), 1 - abs(u - pu)), min(abs(v - pv), 1 - abs(v - pv))
            if du < r and dv < r:
                s = max(s, 1 - smoothstep(r * 0.6, r, math.hypot(du, dv)))
        return base.at(u, v) * 0.6 + grain.at(u, v) * 0.2 + s * 0.5

    height = field(h)
    colour = [[mix((0.25, 0.22, 0.17), (0.5, 0.45, 0.36), clamp(hv)) for hv in row] for row in height]
    return colour, height, 3.0


def wood():
    """Crate planks: four boards with grain and dark gaps."""
    grain, knots = Noise(16, 61), Fbm(4, 3, 62)

    def h(u, v):
        board = (u * 4) % 1.0
        gap = 1 - smoothstep(0.0, 0.03, min(board, 1 - board))
        return grain.at(u * 0.25, v) * 0.3 + knots.at(u, v) * 0.2 - gap * 0.8

    height = field(h)
    colour = []
    for y, row in enumerate(height):
        out = []
        for x, hv in enumerate(row):
            u, v = (x + 0.5) / SIZE, (y + 0.5) / SIZE
            tone = 0.5 + 0.5 * math.sin((v * 40 + grain.at(u, v) * 8) * math.pi)
            c = mix((0.36, 0.24, 0.13), (0.58, 0.42, 0.24), tone * 0.6 + hv * 0.4)
            out.append(mix(c, (0.12, 0.08, 0.05), clamp(-hv * 1.2)))
        colour.append(out)
    return colour, height, 3.0


def corrugated():
    """Container sides: vertical ribs, white to be tinted, with rust and grime."""
    grime = Fbm(4, 4, 71)

    def h(u, v):
        return 0.5 + 0.5 * math.sin(u * 16 * 2 * math.pi)

    height = field(h)
    colour = []
    for y, row in enumerate(height):
        out = []
        for x, hv in enumerate(row):
            g = grime.at((x + 0.5) / SIZE, (y + 0.5) / SIZE)
            c = 0.72 + hv * 0.2 - smoothstep(0.55, 0.8, g) * 0.3
            out.append((c, c, c))
        colour.append(out)
    return colour, height, 6.0


def camo():
    """Woodland blotches in four greys; the uniform's tint gives them their colour."""
    a, b = Fbm(4, 3, 81), Fbm(4, 3, 82)
    weave = Noise(128, 83)

    def tone(u, v):
        x, y = a.at(u, v), b.at(u, v)
        t = 0.68 if x > 0.58 else 0.86
        if y > 0.6:
            t = 0.5
        if x < 0.4 and y < 0.45:
            t = 1.0
        return t * (0.9 + weave.at(u, v) * 0.1)

    colour = [[(t, t, t) for t in row] for row in field(tone)]
    return colour, None, 0.0


def armour():
    """Robot plating: panel lines, bolts, edge wear; greyscale, tinted by the robot's paint."""
    wear, grain = Fbm(4, 4, 91), Noise(64, 92)

    def h(u, v):
        line = min(abs(u - 0.5), u, 1 - u, abs(v - 0.3), abs(v - 0.8))
        groove = 1 - smoothstep(0.0, 0.01, line)
        bolt = 0.0
        for cu, cv in ((0.06, 0.36), (0.44, 0.36), (0.56, 0.36), (0.94, 0.36), (0.25, 0.74), (0.75, 0.74)):
            bolt = max(bolt, 1 - smoothstep(0.01, 0.018, math.hypot(u - cu, v - cv)))
        return 0.5 - groove * 0.6 + bolt * 0.4 + grain.at(u, v) * 0.05

    height = field(h)
    colour = []
    for y, row in enumerate(height):
        out = []
        for x, hv in enumerate(row):
            w = wear.at((x + 0.5) / SIZE, (y + 0.5) / SIZE)
            c = 0.78 + (hv - 0.5) * 0.5 + smoothstep(0.62, 0.75, w) * 0.2
            out.append((clamp(c), clamp(c), clamp(c)))
        colour.append(out)
    return colour, height, 4.0


def hazard():
    """Yellow and black warning stripes, worn."""
    wear = Fbm(8, 4, 101)

    def c(u, v):
        s = ((u + v) * 4) % 1.0
        col = (0.85, 0.65, 0.08) if s < 0.5 else (0.08, 0.08, 0.08)
        return mix(col, (0.35, 0.33, 0.3), smoothstep(0.65, 0.8, wear.at(u, v)))

    return field(c), None, 0.0


TEXTURES = {
    "concrete": concrete,
    "metal": metal,
    "sand": sand,
    "snow": snow,
    "dirt": dirt,
    "wood": wood,
    "corrugated": corrugated,
    "camo": camo,
    "armour": armour,
    "hazard": hazard,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "textures"))
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in TEXTURES.items():
        if args.only and name not in args.only:
            continue
        colour, height, strength = make()
        write_colour(os.path.join(args.out, name + ".png"), colour)
        if height is not None and strength > 0:
            write_normal(os.path.join(args.out, name + "_n.png"), height, strength)
        print(name)


if __name__ == "__main__":
    main()
