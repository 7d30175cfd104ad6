"""The enemy machines: the hover droid, the wheeled droid, the walking droid, the turret, the
drone and the armed truck. One file each, built of named parts, each part its own node whose
origin is the pivot the game turns it about (a wheel's axle, a turret head's bearing), so a
template draws each part on the object its component moves (`MeshRenderer.node`). Nothing is
skinned: the components turn and bob the parts themselves. A wreck draws the same parts askew
in a burnt material, so there are no wreck files.

Parts are placed here in the engine's frame (x to the right, y up, z forward, metres, relative
to the template's root), which is what the templates use; `at()` turns that into Blender's.
"""
import math
import os

from mathutils import Matrix, Vector

import kit


def E(p):
    """Engine point (x right, y up, z forward) to Blender (x left, -y forward, z up)."""
    return (-p[0], -p[2], p[1])


def S(s):
    return (s[0], s[2], s[1])


class Part:
    """One node: parts given in engine coordinates, moved so that `pivot` is the origin."""

    def __init__(self, name, pivot=(0, 0, 0), uv_scale=1.5):
        self.b = kit.Builder(name, uv_scale=uv_scale)
        self.name = name
        self.pivot = Vector(E(pivot))

    def box(self, size, at, mat, bevel=0.0, rot=None):
        # rot: degrees about the engine's x, y, z
        r = (-rot[0], -rot[2], rot[1]) if rot else None
        return self.b.box(S(size), E(at), mat, bevel=bevel, rot=r)

    def cyl(self, radius, length, at, mat, axis="y", segments=12, radius2=None):
        return self.b.cylinder(radius, length, E(at), mat, axis={"x": "x", "y": "z", "z": "y"}[axis],
                               segments=segments, radius2=radius2)

    def sphere(self, radius, at, mat, scale=(1, 1, 1), segments=12, rings=7):
        return self.b.sphere(radius, E(at), mat, segments=segments, rings=rings, scale=S(scale))

    def beam(self, p0, p1, width, depth, mat):
        return self.b.beam(E(p0), E(p1), width, depth, mat)

    def make(self):
        ob = self.b.make()
        ob.data.transform(Matrix.Translation(-self.pivot))
        ob.location = self.pivot
        return ob


# ---------------------------------------------------------------------------------------------
# Materials: painted armour plates, a steel frame, rubber, lit lenses


def armour(name, colour):
    return kit.material(name, colour, texture="armour", metallic=0.5, roughness=0.5)


def frame():
    return kit.material("frame", (0.22, 0.23, 0.25), texture="metal", normal="metal_n",
                        metallic=0.85, roughness=0.4)


def dark():
    return kit.material("dark", (0.06, 0.06, 0.07), roughness=0.6, metallic=0.3)


def rubber():
    return kit.material("rubber", (0.05, 0.05, 0.05), roughness=0.95)


def hazard():
    return kit.material("hazard", (1, 1, 1), texture="hazard", roughness=0.6)


def lamp(name, colour):
    return kit.material(name, tuple(c * 0.3 for c in colour), roughness=0.2, emissive=colour)


RED = (1.0, 0.16, 0.08)
AMBER = (1.0, 0.6, 0.05)
GREEN = (0.2, 1.0, 0.35)
BLUE = (0.35, 0.7, 1.0)


# ---------------------------------------------------------------------------------------------
# Machines


def hover_droid():
    """A floating armoured ball: one red eye, swept fins, a blue-lit thruster under it and a
    short gun below the eye. The root is the centre of the ball."""
    shell = armour("shell", (0.5, 0.55, 0.62))
    fr, dk = frame(), dark()
    p = Part("Body")
    p.sphere(0.45, (0, 0, 0), shell, scale=(1, 0.88, 1.05), segments=14, rings=8)
    p.cyl(0.465, 0.1, (0, -0.02, 0), fr, segments=16)  # the seam band
    p.cyl(0.2, 0.1, (0, 0.06, 0.4), fr, axis="z", segments=12)  # eye socket
    p.sphere(0.14, (0, 0.06, 0.44), lamp("eye", RED), segments=10, rings=6)
    p.box((0.5, 0.05, 0.12), (0, 0.3, 0.3), hazard(), rot=(40, 0, 0))  # brow plate
    for s in (-1, 1):
        p.beam((s * 0.36, 0.05, -0.05), (s * 0.82, -0.14, -0.12), 0.06, 0.36, fr)
        p.box((0.12, 0.07, 0.08), (s * 0.8, -0.13, 0.06), lamp("tip", BLUE))
        p.box((0.2, 0.3, 0.36), (s * 0.4, 0, -0.05), shell, bevel=0.03)  # side pods
    p.cyl(0.18, 0.16, (0, -0.46, 0), dk, segments=12)
    p.cyl(0.13, 0.08, (0, -0.57, 0), lamp("jet", BLUE), segments=12, radius2=0.06)
    p.cyl(0.045, 0.34, (0, -0.2, 0.45), dk, axis="z", segments=8)  # the gun, under the eye
    p.cyl(0.07, 0.12, (0, -0.2, 0.3), fr, axis="z", segments=8)
    p.box((0.3, 0.12, 0.3), (0, 0.42, -0.08), fr, bevel=0.02)  # antenna block
    p.beam((0.08, 0.45, -0.12), (0.12, 0.75, -0.2), 0.02, 0.02, dk)
    p.make()


def wheel(p, x):
    """A tyre with tread blocks (so its turning shows) round a rusted hub, axle along x."""
    tyre, hub = rubber(), armour("hub", (0.62, 0.32, 0.16))
    p.cyl(0.27, 0.18, (x, 0.28, 0), tyre, axis="x", segments=14)
    p.cyl(0.13, 0.2, (x, 0.28, 0), hub, axis="x", segments=8)
    for i in range(8):
        a = 2 * math.pi * i / 8
        p.box((0.19, 0.05, 0.08), (x, 0.28 + math.sin(a) * 0.27, math.cos(a) * 0.27), tyre,
              rot=(-math.degrees(a), 0, 0))


def wheeled_droid():
    """A two-wheeled gun carrier: an olive armoured body on two big wheels and a caster, a
    steel dome head with an amber visor and twin barrels."""
    body = armour("body", (0.4, 0.47, 0.26))
    fr, dk = frame(), dark()
    c = Part("Chassis")
    c.box((0.62, 0.45, 0.95), (0, 0.58, 0), body, bevel=0.05)
    c.box((0.66, 0.12, 0.8), (0, 0.84, -0.02), body, bevel=0.03)  # top plate
    c.box((0.7, 0.16, 0.14), (0, 0.42, 0.52), fr, bevel=0.02)  # bumper
    c.box((0.62, 0.05, 0.05), (0, 0.47, 0.6), hazard())
    c.box((0.5, 0.25, 0.06), (0, 0.62, -0.5), fr)  # back vents
    for y in (0.56, 0.64, 0.72):
        c.box((0.4, 0.03, 0.02), (0, y, -0.535), lamp("vent", AMBER))
    c.cyl(0.12, 0.2, (0, 0.93, 0.04), fr, segments=10)  # the neck bearing
    c.beam((0, 0.45, -0.4), (0, 0.12, -0.46), 0.08, 0.08, dk)  # caster fork
    c.sphere(0.1, (0, 0.1, -0.46), dk)
    for s in (-1, 1):
        c.cyl(0.06, 0.12, (s * 0.36, 0.28, 0), fr, axis="x", segments=8)  # axles
    c.make()
    for name, x in (("WheelL", -0.5), ("WheelR", 0.5)):
        w = Part(name, pivot=(x, 0.28, 0))
        wheel(w, x)
        w.make()
    h = Part("Head", pivot=(0, 1.0, 0.05))
    dome = armour("dome", (0.56, 0.6, 0.64))
    h.sphere(0.29, (0, 1.0, 0.05), dome, scale=(1, 0.8, 1), segments=12, rings=7)
    h.box((0.4, 0.14, 0.14), (0, 1.05, 0.3), dk, bevel=0.02)
    h.box((0.34, 0.07, 0.06), (0, 1.05, 0.37), lamp("visor", AMBER))
    for s in (-1, 1):
        h.box((0.12, 0.14, 0.3), (s * 0.12, 0.95, 0.3), fr, bevel=0.02)  # barrel housings
        h.cyl(0.035, 0.5, (s * 0.12, 0.95, 0.55), dk, axis="z", segments=8)
        h.cyl(0.05, 0.06, (s * 0.12, 0.95, 0.78), fr, axis="z", segments=8)  # muzzle brake
    h.make()


def walker_droid():
    """A two-legged gun platform: a wide armoured hull on two back-bent legs (each leg its own
    part, pivoting at the hip), a gun head with a red lens and twin cannons."""
    hull = armour("hull", (0.6, 0.42, 0.22))
    fr, dk = frame(), dark()
    b = Part("Body")
    b.box((1.0, 0.5, 0.8), (0, 1.3, 0), hull, bevel=0.06)
    b.box((1.1, 0.1, 0.9), (0, 1.58, -0.02), hull, bevel=0.03)
    b.box((0.8, 0.3, 0.3), (0, 1.2, -0.52), fr, bevel=0.03)  # power pack
    for x in (-0.25, 0, 0.25):
        b.box((0.12, 0.2, 0.02), (x, 1.2, -0.68), lamp("vent", AMBER))
    b.box((1.0, 0.06, 0.06), (0, 1.1, 0.42), hazard())
    for s in (-1, 1):
        b.cyl(0.14, 0.2, (s * 0.56, 1.2, 0), fr, axis="x", segments=10)  # hip bearings
    b.make()
    for name, s in (("LegL", -1), ("LegR", 1)):
        leg = Part(name, pivot=(s * 0.7, 1.2, 0))
        x = s * 0.7
        leg.beam((x, 1.2, 0), (x, 0.65, -0.3), 0.16, 0.2, fr)  # thigh
        leg.box((0.2, 0.4, 0.12), (x, 0.95, -0.05), hull, bevel=0.03, rot=(-30, 0, 0))
        leg.cyl(0.09, 0.2, (x, 0.65, -0.3), dk, axis="x", segments=8)  # knee
        leg.beam((x, 0.65, -0.3), (x, 0.1, 0.0), 0.14, 0.16, fr)  # shin
        leg.box((0.3, 0.1, 0.5), (x, 0.05, 0.05), dk, bevel=0.02)  # foot
        leg.box((0.32, 0.04, 0.12), (x, 0.1, 0.28), hazard())
        leg.make()
    h = Part("Head", pivot=(0, 1.8, 0.1))
    h.box((0.6, 0.34, 0.55), (0, 1.8, 0.1), hull, bevel=0.05)
    h.sphere(0.09, (0, 1.86, 0.39), lamp("lens", RED), segments=8, rings=5)
    for s in (-1, 1):
        h.box((0.14, 0.18, 0.4), (s * 0.38, 1.76, 0.2), fr, bevel=0.02)
        h.cyl(0.05, 0.6, (s * 0.38, 1.76, 0.6), dk, axis="z", segments=8)
    h.make()


def turret():
    """A gun on a post: a squat armoured base with hazard bands, a steel post, a rust-red head
    with a red sensor, twin long barrels and ammunition boxes at its sides."""
    fr, dk = frame(), dark()
    base_paint = armour("base", (0.3, 0.31, 0.33))
    b = Part("Base")
    b.cyl(0.55, 0.3, (0, 0.15, 0), base_paint, segments=8)
    b.cyl(0.57, 0.06, (0, 0.28, 0), hazard(), segments=8)
    for i in range(4):
        a = math.pi / 4 + i * math.pi / 2
        b.box((0.2, 0.16, 0.2), (math.sin(a) * 0.5, 0.08, math.cos(a) * 0.5), fr, bevel=0.02)
    b.cyl(0.17, 1.0, (0, 0.8, 0), fr, segments=10)
    b.cyl(0.26, 0.12, (0, 1.24, 0), dk, segments=12)  # the bearing the head turns on
    b.make()
    h = Part("Head", pivot=(0, 1.45, 0))
    head = armour("head", (0.62, 0.3, 0.16))
    h.box((0.7, 0.42, 0.75), (0, 1.45, 0), head, bevel=0.06)
    h.box((0.56, 0.12, 0.5), (0, 1.7, -0.05), head, bevel=0.03)
    h.box((0.5, 0.05, 0.05), (0, 1.62, 0.39), hazard())
    h.cyl(0.1, 0.06, (0, 1.69, 0.28), dk, axis="z", segments=10)
    h.sphere(0.08, (0, 1.69, 0.32), lamp("sensor", RED), segments=8, rings=5)
    for s in (-1, 1):
        h.box((0.16, 0.3, 0.42), (s * 0.45, 1.42, -0.05), fr, bevel=0.02)  # ammunition boxes
        h.cyl(0.07, 0.16, (s * 0.18, 1.45, 0.45), fr, axis="z", segments=8)
        h.cyl(0.045, 0.7, (s * 0.18, 1.45, 0.75), dk, axis="z", segments=8)
        h.cyl(0.06, 0.08, (s * 0.18, 1.45, 1.08), fr, axis="z", segments=8)
    h.make()


def drone():
    """A four-rotor drone: a dark hull with a green lens and a gun pod under it, four arms with
    guarded rotors and lit tips."""
    hull = armour("hull", (0.24, 0.26, 0.3))
    fr, dk = frame(), dark()
    p = Part("Body")
    p.box((0.42, 0.18, 0.58), (0, 0, 0), hull, bevel=0.05)
    p.box((0.3, 0.08, 0.4), (0, 0.12, -0.02), hull, bevel=0.03)
    p.sphere(0.08, (0, -0.06, 0.3), lamp("lens", GREEN), segments=8, rings=5)
    p.box((0.12, 0.1, 0.22), (0, -0.14, 0.28), fr, bevel=0.02)  # the gun pod
    p.cyl(0.025, 0.2, (0, -0.14, 0.45), dk, axis="z", segments=6)
    for sx, sz in ((-1, 1), (1, 1), (-1, -1), (1, -1)):
        x, z = sx * 0.39, sz * 0.39
        p.beam((sx * 0.12, 0.06, sz * 0.12), (x, 0.08, z), 0.05, 0.08, fr)
        p.cyl(0.05, 0.1, (x, 0.1, z), dk, segments=8)  # motor
        p.cyl(0.24, 0.04, (x, 0.12, z), fr, segments=14, radius2=0.24)  # guard ring
        p.cyl(0.21, 0.05, (x, 0.12, z), dk, segments=14)
        for a in (0, 90):
            r = math.radians(a + 30 * sx * sz)
            p.beam((x - math.sin(r) * 0.2, 0.16, z - math.cos(r) * 0.2),
                   (x + math.sin(r) * 0.2, 0.16, z + math.cos(r) * 0.2), 0.01, 0.05, dk)
        p.box((0.05, 0.04, 0.05), (x * 1.25, 0.08, z * 1.25),
              lamp("tip_front" if sz > 0 else "tip_back", GREEN if sz > 0 else RED))
    p.make()


def truck():
    """The armed truck: an armoured cab with slit windows, a plated bed with side rails the
    riders stand behind, four big wheels and a gun on a ring mount (the gun its own part)."""
    paint = armour("paint", (0.36, 0.42, 0.24))
    fr, dk, tyre = frame(), dark(), rubber()
    glass = kit.material("glass", (0.2, 0.3, 0.36), metallic=0.2, roughness=0.15,
                         emissive=(0.05, 0.09, 0.12))
    p = Part("Hull", uv_scale=0.8)
    p.box((2.0, 0.35, 4.3), (0, 0.7, 0.05), fr)  # the frame
    p.box((2.0, 1.2, 1.5), (0, 1.35, 1.45), paint, bevel=0.08)  # the cab
    p.box((1.9, 0.5, 0.5), (0, 1.05, 2.25), paint, bevel=0.06, rot=(-20, 0, 0))  # the bonnet
    p.box((1.6, 0.32, 0.06), (0, 1.7, 2.18), glass, rot=(-15, 0, 0))
    for s in (-1, 1):
        p.box((0.06, 0.28, 0.7), (s * 1.01, 1.65, 1.45), glass)
    p.box((1.7, 0.45, 0.08), (0, 0.95, 2.5), dk)  # the grille
    for s in (-1, 1):
        p.box((0.2, 0.12, 0.05), (s * 0.72, 1.2, 2.5), lamp("headlamp", (1, 0.9, 0.6)))
    p.box((2.1, 0.16, 0.18), (0, 0.65, 2.58), fr, bevel=0.02)  # bumper
    p.box((2.0, 0.08, 0.1), (0, 0.75, 2.66), hazard())
    p.box((2.1, 0.25, 2.8), (0, 1.0, -0.7), paint, bevel=0.04)  # the bed floor
    for s in (-1, 1):
        p.box((0.1, 0.55, 2.8), (s * 1.02, 1.38, -0.7), paint, bevel=0.02)  # bed sides
        p.box((0.12, 0.06, 2.8), (s * 1.02, 1.68, -0.7), fr)
    p.box((2.1, 0.55, 0.1), (0, 1.38, -2.07), paint, bevel=0.02)  # tailgate
    p.box((0.4, 0.1, 0.04), (-0.7, 1.3, -2.13), lamp("taillamp", RED))
    p.box((0.4, 0.1, 0.04), (0.7, 1.3, -2.13), lamp("taillamp", RED))
    p.cyl(0.3, 0.4, (0, 1.3, -0.9), fr, segments=12)  # the ring mount
    p.cyl(0.38, 0.08, (0, 1.5, -0.9), dk, segments=14)
    for x in (-1.1, 1.1):
        for z in (1.4, -1.3):
            p.cyl(0.4, 0.35, (x, 0.4, z), tyre, axis="x", segments=14)
            p.cyl(0.2, 0.37, (x, 0.4, z), fr, axis="x", segments=8)
            p.box((0.4, 0.08, 1.0), (x, 0.84, z), paint, bevel=0.02)  # mudguards
    p.make()
    g = Part("Gun", pivot=(0, 2.0, -0.9))
    g.box((0.42, 0.36, 0.7), (0, 2.0, -0.9), fr, bevel=0.04)
    g.box((0.9, 0.5, 0.06), (0, 2.05, -0.45), paint, bevel=0.02)  # the gunner's shield
    g.box((0.18, 0.22, 0.4), (0.3, 1.95, -1.0), dk)  # ammunition box
    g.cyl(0.07, 1.1, (0, 2.0, -0.3), dk, axis="z", segments=10)
    g.cyl(0.1, 0.16, (0, 2.0, 0.3), fr, axis="z", segments=10)  # muzzle brake
    g.make()


MACHINES = {
    "droid_hover": hover_droid,
    "droid_wheeled": wheeled_droid,
    "droid_walker": walker_droid,
    "droid_turret": turret,
    "drone": drone,
    "vehicle_truck": truck,
}


def make(name, out_dir):
    kit.reset()
    MACHINES[name]()
    kit.export(os.path.join(out_dir, name + ".glb"))
