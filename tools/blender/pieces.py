"""Props (the jet, missile, rocket, grenade, medical kit, barrels) and the modular battlefield
pieces (walls, containers, crates, ramps, towers, fences, sandbags). One file each, one mesh
named after the file. Pieces stand on their origin (bottom centre); props are centred on it and
point their nose forward.
"""

import math
import os

from mathutils import Vector

import kit


def concrete():
    return kit.material("concrete", (0.78, 0.77, 0.74), texture="concrete", normal="concrete_n",
                        roughness=0.9)


def steel(name="steel", colour=(0.6, 0.62, 0.64)):
    return kit.material(name, colour, texture="metal", normal="metal_n", metallic=0.8,
                        roughness=0.45)


def dark():
    return kit.material("dark", (0.1, 0.1, 0.11), metallic=0.6, roughness=0.5)


def hazard():
    return kit.material("hazard", (1, 1, 1), texture="hazard", roughness=0.6)


# ---------------------------------------------------------------------------------------------
# Pieces (Blender frame: x across, -y front, z up; bottom centre on the origin)


def wall(b):
    c = concrete()
    b.box((4.0, 0.36, 2.8), (0, 0, 1.4), c, bevel=0.02)
    b.box((4.0, 0.44, 0.2), (0, 0, 2.9), c, bevel=0.03)
    for x in (-1.85, 1.85):
        b.box((0.3, 0.44, 2.8), (x, 0, 1.4), c, bevel=0.02)
    b.box((4.0, 0.44, 0.15), (0, 0, 0.075), c)


def barrier(b):
    """A low concrete road barrier, wide at the foot."""
    c = concrete()
    b.box((3.0, 0.6, 0.3), (0, 0, 0.15), c, bevel=0.02)
    b.box((3.0, 0.42, 0.35), (0, 0, 0.47), c, bevel=0.02)
    b.box((3.0, 0.26, 0.4), (0, 0, 0.85), c, bevel=0.03)
    b.box((3.0, 0.03, 0.12), (0, -0.145, 0.9), hazard())
    b.box((3.0, 0.03, 0.12), (0, 0.145, 0.9), hazard())


def container(colour):
    def build(b):
        paint = kit.material("container", colour, texture="corrugated", normal="corrugated_n",
                             metallic=0.5, roughness=0.6)
        frame = steel("frame", (0.3, 0.3, 0.3))
        L, H, W = 6.06, 2.59, 2.44
        b.box((L - 0.2, W - 0.06, H - 0.2), (0, 0, H / 2), paint, uv_scale=0.5)
        # The frame: corner posts, rails, and the door end with its lock bars.
        for x in (-L / 2 + 0.08, L / 2 - 0.08):
            for y in (-W / 2 + 0.08, W / 2 - 0.08):
                b.box((0.16, 0.16, H), (x, y, H / 2), frame)
            b.box((0.16, W, 0.16), (x, 0, 0.08), frame)
            b.box((0.16, W, 0.16), (x, 0, H - 0.08), frame)
        for y in (-W / 2 + 0.08, W / 2 - 0.08):
            b.box((L, 0.16, 0.16), (0, y, 0.08), frame)
            b.box((L, 0.16, 0.16), (0, y, H - 0.08), frame)
        for y in (-0.7, -0.35, 0.35, 0.7):
            b.cylinder(0.025, H - 0.3, (L / 2 - 0.02, y, H / 2), frame, segments=6)
        b.box((0.02, 0.02, H - 0.3), (L / 2 - 0.1, 0, H / 2), dark())
    return build


def crate(size):
    def build(b):
        wood = kit.material("wood", (1, 1, 1), texture="wood", normal="wood_n", roughness=0.85)
        edge = kit.material("edge", (0.42, 0.3, 0.17), texture="wood", roughness=0.85)
        s = size
        b.box((s - 0.04, s - 0.04, s - 0.04), (0, 0, s / 2), wood, uv_scale=1.0 / s)
        t = 0.09 * s
        for x in (-1, 1):
            for y in (-1, 1):
                b.box((t, t, s), (x * (s - t) / 2, y * (s - t) / 2, s / 2), edge)
        for z in (t / 2, s - t / 2):
            for y in (-1, 1):
                b.box((s, t, t), (0, y * (s - t) / 2, z), edge)
            for x in (-1, 1):
                b.box((t, s, t), (x * (s - t) / 2, 0, z), edge)
        # Diagonal braces on the front and back.
        for y in (-1, 1):
            b.beam((-(s - t) / 2, y * s / 2, t), ((s - t) / 2, y * s / 2, s - t), t * 0.9, 0.04, edge)
    return build


def ramp(b):
    m = steel("deck", (0.68, 0.68, 0.64))
    W, H, L = 3.0, 1.5, 4.0
    # Rises toward the front (-y here, +z in the file).
    x0, y0 = -W / 2, L / 2
    pts = [(x0, y0, 0), (x0 + W, y0, 0), (x0 + W, -y0, 0), (x0, -y0, 0), (x0, -y0, H), (x0 + W, -y0, H)]
    vs = [b.bm.verts.new(p) for p in pts]
    for idx in ((0, 3, 2, 1), (0, 1, 5, 4), (0, 4, 3), (1, 2, 5), (2, 3, 4, 5)):
        b.bm.faces.new([vs[i] for i in idx])
    import bmesh
    bmesh.ops.recalc_face_normals(b.bm, faces=kit.faces_of(b.bm, vs))
    b._finish(vs, m, None, None)
    hz = hazard()
    b.box((W, 0.3, 0.04), (0, -L / 2 + 0.15, H + 0.01), hz)
    # The side rails in a steel a shade darker than the deck: black ones, seen edge-on from
    # a distance, read as a thin line drawn across the view rather than as part of the ramp.
    rail = steel("rail", (0.56, 0.56, 0.53))
    for x in (-W / 2 + 0.05, W / 2 - 0.05):
        b.beam((x, L / 2, 0.05), (x, -L / 2, H + 0.05), 0.1, 0.12, rail)


def barrel(colour, marked):
    def build(b):
        paint = kit.material("barrel", colour, texture="metal", normal="metal_n", metallic=0.6,
                             roughness=0.5)
        r, h = 0.3, 0.9
        b.cylinder(r, h, (0, 0, h / 2), paint, segments=14, uv_scale=1.5)
        for z in (0.3, 0.6):
            b.cylinder(r + 0.015, 0.04, (0, 0, z), paint, segments=14)
        b.cylinder(r - 0.02, 0.03, (0, 0, h + 0.005), dark(), segments=14)
        b.cylinder(0.04, 0.04, (0.15, 0, h + 0.02), dark(), segments=6)
        if marked:
            b.cylinder(r + 0.005, 0.12, (0, 0, 0.75), hazard(), segments=14, uv_scale=2.0)
    return build


def tower(b):
    """A watch tower: a deck 3 m up on four legs, rails, a ladder and a roof."""
    m = steel("tower", (0.45, 0.44, 0.4))
    deck = kit.material("planks", (0.8, 0.8, 0.8), texture="wood", normal="wood_n", roughness=0.85)
    S, D = 3.0, 3.0
    for x in (-1, 1):
        for y in (-1, 1):
            b.box((0.16, 0.16, D), (x * (S / 2 - 0.08), y * (S / 2 - 0.08), D / 2), m)
            b.box((0.1, 0.1, 2.3), (x * (S / 2 - 0.08), y * (S / 2 - 0.08), D + 1.15), m)
    for x in (-1, 1):
        b.beam((x * (S / 2 - 0.08), -(S / 2 - 0.08), 0.2), (x * (S / 2 - 0.08), S / 2 - 0.08, D - 0.3),
               0.06, 0.06, m)
        b.beam((-(S / 2 - 0.08), x * (S / 2 - 0.08), 0.2), (S / 2 - 0.08, x * (S / 2 - 0.08), D - 0.3),
               0.06, 0.06, m)
    b.box((S, S, 0.12), (0, 0, D - 0.06), deck, uv_scale=1.0 / 3.0)
    # Waist-high rails with armour plates on three sides; the back stays open for the ladder.
    for side in ("front", "left", "right"):
        if side == "front":
            b.box((S, 0.05, 0.9), (0, -S / 2 + 0.03, D + 0.45), m)
        else:
            x = -S / 2 + 0.03 if side == "left" else S / 2 - 0.03
            b.box((0.05, S, 0.9), (x, 0, D + 0.45), m)
    b.box((S, 0.08, 0.08), (0, S / 2 - 0.04, D + 0.95), m)
    b.box((S + 0.4, S + 0.4, 0.12), (0, 0, D + 2.36), m, bevel=0.02)
    b.box((S * 0.9, 0.03, 0.12), (0, -S / 2 - 0.01, D + 0.8), hazard())
    # The ladder at the back.
    for x in (-0.25, 0.25):
        b.box((0.05, 0.05, D + 0.9), (x, S / 2 + 0.12, (D + 0.9) / 2), m)
    for i in range(10):
        b.box((0.5, 0.04, 0.04), (0, S / 2 + 0.12, 0.3 + i * 0.3), m)


def fence(b):
    """A steel fence panel: posts, rails and bars, 4 m wide and 2 m high."""
    m = steel("fence", (0.5, 0.52, 0.5))
    for x in (-1.97, 1.97):
        b.box((0.08, 0.08, 2.0), (x, 0, 1.0), m)
    for z in (0.12, 1.0, 1.9):
        b.box((3.9, 0.05, 0.05), (0, 0, z), m)
    for i in range(19):
        b.box((0.025, 0.025, 1.85), (-1.8 + i * 0.2, 0, 1.0), m)
    # Barbed wire on top.
    b.box((3.9, 0.02, 0.02), (0, 0, 2.0), dark())


def sandbags(b):
    bag = kit.material("sandbag", (0.62, 0.55, 0.4), texture="camo", roughness=0.95)
    for row in range(3):
        n = 5 - (row % 2)
        off = 0 if row % 2 == 0 else 0.2
        for i in range(n):
            x = -0.8 + off + i * 0.4
            b.box((0.42, 0.55, 0.26), (x, 0.02 * (i % 2), 0.13 + row * 0.25), bag, bevel=0.06,
                  rot=(0, 0, 4 * ((i + row) % 3 - 1)))


# ---------------------------------------------------------------------------------------------
# Props (centred; the nose toward the front)


def jet(b):
    hull = kit.material("hull", (0.55, 0.58, 0.6), texture="metal", normal="metal_n", metallic=0.7,
                        roughness=0.4)
    glass = kit.material("canopy", (0.05, 0.08, 0.1), metallic=0.2, roughness=0.1,
                         emissive=(0.05, 0.12, 0.16))
    flame = kit.material("exhaust", (0.1, 0.05, 0.0), emissive=(1.0, 0.5, 0.15))
    # The fuselage along -y (the front), a nose cone, intakes.
    b.cylinder(0.42, 3.4, (0, 0.3, 0), hull, axis="y", segments=10)
    b.cylinder(0.42, 1.4, (0, -2.0, 0), hull, axis="y", segments=10, radius2=0.05)
    b.cylinder(0.38, 0.3, (0, 2.15, 0), dark(), axis="y", segments=10)
    b.cylinder(0.26, 0.05, (0, 2.32, 0), flame, axis="y", segments=10)
    b.sphere(0.3, (0, -1.2, 0.35), glass, segments=10, rings=6, scale=(0.8, 2.2, 0.8))
    for x in (-1, 1):
        b.box((0.35, 1.6, 0.45), (x * 0.55, 0.0, -0.05), hull, bevel=0.04)
    # Swept wings and tail planes; the wings reach 9 m.
    wing = [(0.5, -0.9), (4.5, 0.9), (4.5, 1.4), (0.5, 1.2)]
    tail = [(0.3, 1.6), (1.6, 2.3), (1.6, 2.5), (0.3, 2.4)]
    for shape, z, th in ((wing, -0.1, 0.12), (tail, 0.05, 0.08)):
        for s in (-1, 1):
            pts = [(s * x, y, z) for x, y in shape]
            _plate(b, pts, th, hull)
    for s in (-1, 1):
        _fin(b, (s * 0.35, 1.5), (s * 0.55, 2.5), 1.1, hull)
    # Two missiles under the wings.
    for s in (-1, 1):
        b.cylinder(0.08, 1.2, (s * 2.2, 0.4, -0.3), kit.material("store", (0.85, 0.85, 0.82),
                                                                  metallic=0.3, roughness=0.5),
                   axis="y", segments=8)


def _plate(b, pts, th, mat):
    import bmesh
    top = [b.bm.verts.new((x, y, z + th / 2)) for x, y, z in pts]
    bot = [b.bm.verts.new((x, y, z - th / 2)) for x, y, z in pts]
    b.bm.faces.new(top)
    b.bm.faces.new(list(reversed(bot)))
    n = len(pts)
    for i in range(n):
        j = (i + 1) % n
        b.bm.faces.new([top[i], bot[i], bot[j], top[j]])
    vs = top + bot
    bmesh.ops.recalc_face_normals(b.bm, faces=kit.faces_of(b.bm, vs))
    b._finish(vs, mat, None, None)


def _fin(b, root_front, root_back, height, mat):
    import bmesh
    (x0, y0), (x1, y1) = root_front, root_back
    lean = 0.25 * (1 if x0 > 0 else -1)
    pts = [(x0, y0, 0.2), (x1, y1, 0.2), (x1 + lean, y1 + 0.1, 0.2 + height),
           (x1 + lean, y1 - 0.4, 0.2 + height)]
    th = 0.06
    a = [b.bm.verts.new((x + th / 2, y, z)) for x, y, z in pts]
    c = [b.bm.verts.new((x - th / 2, y, z)) for x, y, z in pts]
    b.bm.faces.new(a)
    b.bm.faces.new(list(reversed(c)))
    for i in range(4):
        j = (i + 1) % 4
        b.bm.faces.new([a[i], c[i], c[j], a[j]])
    vs = a + c
    bmesh.ops.recalc_face_normals(b.bm, faces=kit.faces_of(b.bm, vs))
    b._finish(vs, mat, None, None)


def missile_like(length, radius, colour, fins):
    def build(b):
        body = kit.material("body", colour, metallic=0.4, roughness=0.45)
        tip = kit.material("tip", (0.15, 0.15, 0.15), metallic=0.5, roughness=0.4)
        glow = kit.material("motor", (0.2, 0.08, 0.0), emissive=(1.0, 0.55, 0.2))
        cone = length * 0.22
        body_len = length - cone
        b.cylinder(radius, body_len, (0, cone / 2, 0), body, axis="y", segments=8)
        b.cylinder(radius, cone, (0, -body_len / 2, 0), tip, axis="y", segments=8, radius2=0.005)
        b.cylinder(radius * 0.7, 0.02, (0, length / 2 - 0.005 + cone / 2 - cone / 2, 0), glow,
                   axis="y", segments=8)
        b.box((radius * 2.2, 0.01, 0.03), (0, -0.05, 0), hazard())
        for i in range(fins):
            a = i * 2 * math.pi / fins
            d = Vector((math.cos(a), 0, math.sin(a)))
            b.box((0.01, length * 0.18, radius * 1.6), Vector((0, length / 2 - length * 0.12, 0)) +
                  d * radius * 1.3, body, rot=(0, math.degrees(-a) + 90, 0))
    return build


def grenade(b):
    olive = kit.material("grenade", (0.3, 0.34, 0.2), metallic=0.3, roughness=0.6)
    metal = steel("fuze", (0.7, 0.7, 0.68))
    b.sphere(0.07, (0, 0, 0), olive, segments=10, rings=7, scale=(1, 1, 1.15))
    for z in (-0.04, 0.0, 0.04):
        b.cylinder(0.072 - abs(z) * 0.25, 0.008, (0, 0, z), olive, segments=10)
    b.cylinder(0.022, 0.04, (0, 0, 0.085), metal, segments=8)
    b.box((0.015, 0.02, 0.1), (0.03, 0, 0.06), metal, rot=(0, 20, 0))
    b.cylinder(0.016, 0.004, (-0.03, 0, 0.1), metal, axis="x", segments=8)


def medkit(b):
    white = kit.material("medkit", (0.9, 0.9, 0.88), texture="metal", metallic=0.2, roughness=0.5)
    red = kit.material("cross", (0.8, 0.06, 0.06), roughness=0.5, emissive=(0.25, 0.0, 0.0))
    W, H, D = 0.6, 0.35, 0.4
    b.box((W, D, H), (0, 0, H / 2), white, bevel=0.02)
    b.box((W + 0.01, D + 0.01, 0.03), (0, 0, H * 0.7), dark())
    b.box((0.25, 0.04, 0.04), (0, 0, H + 0.04), dark())
    for x in (-0.1, 0.1):
        b.box((0.03, 0.04, 0.05), (x, 0, H + 0.02), dark())

    def cross(at, normal_axis):
        arm, t = 0.18, 0.06
        if normal_axis == "z":
            b.box((arm, t, 0.006), at, red)
            b.box((t, arm, 0.006), at, red)
        elif normal_axis == "y":
            b.box((arm * 0.8, 0.006, t * 0.8), at, red)
            b.box((t * 0.8, 0.006, arm * 0.8), at, red)
        else:
            b.box((0.006, arm * 0.8, t * 0.8), at, red)
            b.box((0.006, t * 0.8, arm * 0.8), at, red)

    cross((0.16, 0, H + 0.003), "z")
    cross((0, -D / 2 - 0.003, H * 0.38), "y")
    cross((0, D / 2 + 0.003, H * 0.38), "y")
    cross((W / 2 + 0.003, 0, H * 0.38), "x")
    cross((-W / 2 - 0.003, 0, H * 0.38), "x")


def gun_metal():
    return kit.material("gun", (0.1, 0.1, 0.11), texture="metal", metallic=0.75, roughness=0.4)


def assault_rifle(b):
    """Origin at the grip, the muzzle toward the front."""
    g, furn = gun_metal(), kit.material("furniture", (0.2, 0.19, 0.16), roughness=0.7)
    b.box((0.05, 0.42, 0.09), (0, -0.1, 0.05), g, bevel=0.01, uv_scale=4)
    b.box((0.04, 0.24, 0.1), (0, 0.22, 0.02), furn, bevel=0.01)
    b.box((0.035, 0.05, 0.11), (0, 0.02, -0.03), furn, rot=(-15, 0, 0))
    b.box((0.035, 0.06, 0.16), (0, -0.14, -0.05), g, rot=(12, 0, 0))
    b.box((0.05, 0.18, 0.06), (0, -0.36, 0.05), furn, bevel=0.01)
    b.cylinder(0.015, 0.3, (0, -0.6, 0.06), g, axis="y", segments=6)
    b.box((0.025, 0.1, 0.035), (0, -0.06, 0.11), g)


def sniper_rifle(b):
    g, furn = gun_metal(), kit.material("furniture", (0.22, 0.24, 0.2), roughness=0.7)
    b.box((0.05, 0.5, 0.08), (0, -0.12, 0.05), g, bevel=0.01, uv_scale=4)
    b.box((0.045, 0.3, 0.11), (0, 0.28, 0.02), furn, bevel=0.015)
    b.box((0.035, 0.05, 0.11), (0, 0.04, -0.03), furn, rot=(-15, 0, 0))
    b.box((0.03, 0.05, 0.08), (0, -0.12, -0.03), g)
    b.cylinder(0.015, 0.6, (0, -0.66, 0.06), g, axis="y", segments=6)
    b.cylinder(0.03, 0.32, (0, -0.1, 0.14), g, axis="y", segments=8)
    b.cylinder(0.036, 0.05, (0, -0.28, 0.14), g, axis="y", segments=8)
    for y in (-0.18, 0.0):
        b.box((0.02, 0.03, 0.05), (0, y, 0.105), g)
    for x in (-0.03, 0.03):
        b.box((0.015, 0.015, 0.14), (x, -0.34, -0.02), g, rot=(25, 0, 0))


def knife(b):
    blade = kit.material("blade", (0.75, 0.76, 0.78), metallic=0.9, roughness=0.25)
    grip = kit.material("grip", (0.08, 0.08, 0.08), roughness=0.7)
    b.box((0.03, 0.12, 0.03), (0, 0.02, 0), grip, bevel=0.006)
    b.box((0.07, 0.015, 0.03), (0, -0.045, 0), grip)
    b.box((0.006, 0.16, 0.028), (0, -0.13, 0.002), blade)
    b.box((0.006, 0.03, 0.016), (0, -0.22, 0.008), blade, rot=(20, 0, 0))


def rocket_launcher(b):
    tube = kit.material("tube", (0.3, 0.34, 0.24), texture="metal", metallic=0.4, roughness=0.6)
    g = gun_metal()
    b.cylinder(0.06, 1.0, (0, -0.2, 0.08), tube, axis="y", segments=10)
    b.cylinder(0.075, 0.12, (0, -0.68, 0.08), g, axis="y", segments=10)
    b.cylinder(0.07, 0.1, (0, 0.32, 0.08), g, axis="y", segments=10, radius2=0.085)
    b.box((0.035, 0.05, 0.12), (0, 0.0, -0.03), g, rot=(-15, 0, 0))
    b.box((0.035, 0.05, 0.1), (0, -0.25, -0.02), g)
    b.box((0.03, 0.08, 0.06), (0.07, -0.1, 0.14), g)


PIECES = {
    # battlefield pieces
    "wall": wall,
    "barrier": barrier,
    "container": container((0.62, 0.2, 0.14)),
    "container_blue": container((0.18, 0.32, 0.52)),
    "crate": crate(1.2),
    "crate_small": crate(0.8),
    "ramp": ramp,
    "barrel": barrel((0.7, 0.12, 0.08), True),
    "barrel_steel": barrel((0.32, 0.4, 0.45), False),
    "tower": tower,
    "fence": fence,
    "sandbags": sandbags,
    # props
    "jet": jet,
    "missile": missile_like(0.8, 0.075, (0.85, 0.85, 0.8), 4),
    "rocket": missile_like(0.6, 0.06, (0.35, 0.4, 0.25), 4),
    "grenade": grenade,
    "medkit": medkit,
    # the player's weapons, held at the grip
    "weapon_assault_rifle": assault_rifle,
    "weapon_sniper_rifle": sniper_rifle,
    "weapon_knife": knife,
    "weapon_rocket_launcher": rocket_launcher,
}


BATTLEFIELD = ["wall", "barrier", "container", "container_blue", "crate", "crate_small", "ramp",
               "barrel", "barrel_steel", "tower", "fence", "sandbags"]
LARGE_PROPS = ["jet"]
SMALL_PROPS = ["missile", "rocket", "grenade", "medkit"]
WEAPONS = ["weapon_assault_rifle", "weapon_sniper_rifle", "weapon_knife", "weapon_rocket_launcher"]


def make(name, out_dir):
    kit.reset()
    b = kit.Builder(name)
    PIECES[name](b)
    b.make()
    kit.export(os.path.join(out_dir, name + ".glb"))
