#!/usr/bin/env python3
"""Writes the modular battlefield pieces (content/templates/piece_*.json: colliders of the
models' sizes, and their look) and lays out the environments of the battle scene
(content/scenes/1.json) from them: for each environment its ground, the perimeter's look, its
sun, its sky and fog (an Atmosphere) and its cover, replacing those children of the "Env ..."
objects and leaving their spawning points alone. Checks that no piece stands on a spawning
point, a route or a barrel point, and that sniper points stand on a tower.

    python3 tools/layout_battlefields.py            # pieces drawn as textured primitives
    python3 tools/layout_battlefields.py --models   # pieces drawn by content/models/*.glb

The colliders are the same either way, so the battles are too.
"""

import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCENE = ROOT / "content" / "scenes" / "1.json"
TEMPLATES = ROOT / "content" / "templates"

# Footprints (x, z) and heights in metres of each piece at rotation 0, as the models in
# content/models/ are made (tools/blender/pieces.py); the templates' colliders have these sizes.
PIECES = {
    "piece_wall": (4.0, 0.44, 3.0),
    "piece_barrier": (3.0, 0.6, 1.05),
    "piece_container": (6.06, 2.44, 2.59),
    "piece_crate": (1.2, 1.2, 1.2),
    "piece_crate_small": (0.8, 0.8, 0.8),
    "piece_ramp": (3.0, 4.0, 1.5),
    "piece_barrel": (0.6, 0.6, 0.9),
    "piece_tower": (3.0, 3.0, 3.0),  # the deck's height; legs below, rails and roof above
    "piece_fence": (4.0, 0.08, 2.0),
    "piece_sandbags": (2.0, 0.6, 0.75),
}
CLEARANCE = 1.0  # metres kept free around every point a character stands on

LOOKS = {
    "yard": {
        "ground": "#c4c2bc", "ground_texture": "concrete", "perimeter": "#a8a49c",
        "sun": [42, -35, 0], "sun_color": [1.0, 0.95, 0.86, 1], "sun_intensity": 1.15,
        "air": {"zenith": "#3d6fb0", "horizon": "#b4c4d4", "ground": "#6a6c6e",
                "sky_ambient": "#94a2b4", "ground_ambient": "#6a655e",
                "fog_color": "#b4c4d4", "fog_start": 35, "fog_end": 190, "sun_size": 2.2},
    },
    "desert": {
        "ground": "#ffffff", "ground_texture": "sand", "perimeter": "#e8cca0",
        "sun": [62, 20, 0], "sun_color": [1.0, 0.93, 0.78, 1], "sun_intensity": 1.35,
        "air": {"zenith": "#2f6cc4", "horizon": "#e6d3ae", "ground": "#b89a70",
                "sky_ambient": "#a9b8cc", "ground_ambient": "#9a7f5c",
                "fog_color": "#e2cfa8", "fog_start": 40, "fog_end": 220, "sun_size": 2.8},
    },
    "snow": {
        "ground": "#ffffff", "ground_texture": "snow", "perimeter": "#a8b0ba",
        "sun": [22, 140, 0], "sun_color": [1.0, 0.88, 0.76, 1], "sun_intensity": 0.95,
        "air": {"zenith": "#6d8fb8", "horizon": "#d4dde8", "ground": "#c6ced8",
                "sky_ambient": "#a6b4c8", "ground_ambient": "#8c96a4",
                "fog_color": "#d4dde8", "fog_start": 18, "fog_end": 130, "sun_size": 1.8},
    },
}

# Tints of the pieces' textures per environment, when drawn as primitives (containers and
# barrels take turns between their two kinds).
PALETTES = {
    "yard": {"piece_wall": "#d8d4cc", "piece_barrier": "#e6e2d8", "piece_crate": "#ffffff",
             "piece_crate_small": "#f0e0c8", "piece_container": "#b04a34",
             "piece_container_blue": "#3a6a9a", "piece_tower": "#c0c0c0",
             "piece_barrel": "#b02a1a", "piece_barrel_steel": "#7890a0", "piece_ramp": "#d0d0c8",
             "piece_fence": "#b8bcc0", "piece_sandbags": "#c8b890"},
    "desert": {"piece_wall": "#f0d8b0", "piece_barrier": "#f0dcb8", "piece_crate": "#f8e8d0",
               "piece_crate_small": "#f0d8b8", "piece_container": "#c08058",
               "piece_container_blue": "#7a9aa8", "piece_tower": "#d8c0a0",
               "piece_barrel": "#a85a30", "piece_barrel_steel": "#a09070",
               "piece_ramp": "#e0c8a0", "piece_fence": "#c0a888", "piece_sandbags": "#e0c890"},
    "snow": {"piece_wall": "#c8d0d8", "piece_barrier": "#e0e6ec", "piece_crate": "#d8d0c8",
             "piece_crate_small": "#d0c8c0", "piece_container": "#8a3a38",
             "piece_container_blue": "#3d5a78", "piece_tower": "#9aa4ae",
             "piece_barrel": "#b03a2a", "piece_barrel_steel": "#8898a8", "piece_ramp": "#e8eef4",
             "piece_fence": "#68727c", "piece_sandbags": "#b0b0a0"},
}

# Each piece's model, and how it is drawn until its model is: (texture, tiling) of its box.
MODELS = {"piece_wall": "wall", "piece_barrier": "barrier", "piece_container": "container",
          "piece_container_blue": "container_blue", "piece_crate": "crate",
          "piece_crate_small": "crate_small", "piece_ramp": "ramp", "piece_barrel": "barrel",
          "piece_barrel_steel": "barrel_steel", "piece_tower": "tower", "piece_fence": "fence",
          "piece_sandbags": "sandbags"}
SKINS = {"piece_wall": ("concrete", [2, 1.5]), "piece_barrier": ("concrete", [1.5, 0.5]),
         "piece_container": ("corrugated", [3, 1.3]),
         "piece_container_blue": ("corrugated", [3, 1.3]), "piece_crate": ("wood", [1, 1]),
         "piece_crate_small": ("wood", [1, 1]), "piece_ramp": ("metal", [1.5, 2]),
         "piece_barrel": ("metal", [1.5, 1]), "piece_barrel_steel": ("metal", [1.5, 1]),
         "piece_tower": ("metal", [1, 1]), "piece_fence": ("metal", [4, 2]),
         "piece_sandbags": ("camo", [2, 1])}
# Kinds that share a footprint.
for twin, of in (("piece_container_blue", "piece_container"),
                 ("piece_barrel_steel", "piece_barrel")):
    PIECES[twin] = PIECES[of]

PART_SIZES = {}  # (piece, part) -> size, as the parts are made
CURRENT = [None]  # the piece whose parts are being made

RAMP_ANGLE = math.degrees(math.atan2(1.5, 4.0))
RAMP_LENGTH = math.hypot(1.5, 4.0)


def material(name, colour, texture=None, tiling=None):
    m = {"name": name, "colors": {"_Color": colour}}
    if texture:
        m["texture"] = texture
        m["texture_scales"] = {"_MainTex": tiling or [1, 1]}
    return m


def part(name, centre, size, collider=True, look=None, rotation=None, mesh="box"):
    """A child object: a box collider of `size` and, with `look` (a material), its drawing."""
    PART_SIZES[CURRENT[0], name] = round3(size)
    o = {"name": name, "position": round3(centre)}
    if rotation:
        o["rotation"] = rotation
    comps = []
    if collider:
        comps.append({"type": "BoxCollider", "size": round3(size)})
    if look:
        comps.append({"type": "MeshRenderer", "mesh": mesh, "size": round3(size),
                      "materials": [look]})
    o["components"] = comps
    return o


def solid_parts(piece):
    """The collider parts of a piece, centred as the model's solid parts are."""
    CURRENT[0] = piece
    w, d, h = PIECES[piece]
    if piece == "piece_tower":
        parts = [part(f"Leg {i + 1}", (x * 1.42, 1.5, z * 1.42), (0.16, 3.0, 0.16))
                 for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
        parts += [part("Deck", (0, 2.94, 0), (3.0, 0.12, 3.0)),
                  part("Rail Front", (0, 3.45, 1.47), (3.0, 0.9, 0.05)),
                  part("Rail Left", (-1.47, 3.45, 0), (0.05, 0.9, 3.0)),
                  part("Rail Right", (1.47, 3.45, 0), (0.05, 0.9, 3.0)),
                  part("Roof", (0, 5.36, 0), (3.4, 0.12, 3.4))]
        return parts
    if piece == "piece_ramp":
        # The deck rises towards +z; its back drops straight down.
        return [part("Slope", (0, 0.65, 0), (3.0, 0.2, RAMP_LENGTH), rotation=[-RAMP_ANGLE, 0, 0]),
                part("Back", (0, 0.75, 1.95), (3.0, 1.5, 0.1))]
    return [part("Body", (0, h / 2, 0), (w, h, d))]


def primitive_look(piece, colour):
    """The collider parts drawn as textured boxes (and the tower's roof posts, too thin to
    stop anything, drawn only)."""
    texture, tiling = SKINS[piece]
    look = material(piece.removeprefix("piece_"), colour, texture, tiling)
    parts = solid_parts(piece)
    if piece == "piece_tower":
        parts += [part(f"Post {i + 1}", (x * 1.42, 4.15, z * 1.42), (0.1, 2.3, 0.1),
                       collider=False)
                  for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    out = []
    for p in parts:
        size = PART_SIZES[piece, p["name"]]
        mesh = "cylinder" if piece.startswith("piece_barrel") else "box"
        if piece == "piece_tower" and p["name"] == "Deck":
            skin = material("planks", "#c8b8a0", "wood", [2, 2])
        elif piece == "piece_fence":
            skin = material("fence", colour[:7] + "b0", texture, tiling)
        else:
            skin = look
        has_collider = any(c["type"] == "BoxCollider" for c in p["components"])
        out.append(part(p["name"], p["position"], size, collider=has_collider, look=skin,
                        rotation=p.get("rotation"), mesh=mesh))
    return out


def template(piece, models):
    label = piece.removeprefix("piece_").replace("_", " ").capitalize()
    w, d, h = PIECES[piece]
    if not models:
        # Each part carries its collider and its drawing: fewer objects for the world to keep.
        return {"name": label, "children": primitive_look(piece, PALETTES["yard"][piece])}
    art = {"name": "Art", "components": [
        {"type": "MeshRenderer", "mesh": f"models/{MODELS[piece]}.glb",
         "size": round3((w, h if piece != "piece_tower" else 5.42, d))}]}
    return {"name": label, "children": solid_parts(piece) + [art]}


def line(piece, start, end, rot):
    """Pieces end to end from start to end (x, z), rotated `rot` degrees about y."""
    length = PIECES[piece][0]
    dx, dz = end[0] - start[0], end[1] - start[1]
    n = max(1, round(math.hypot(dx, dz) / length))
    return [(piece, (start[0] + dx * (i + 0.5) / n, 0, start[1] + dz * (i + 0.5) / n), rot)
            for i in range(n)]


def stack(piece, x, z, rot=0, levels=2):
    h = PIECES[piece][2]
    return [(piece, (x, h * i, z), rot + (90 if i % 2 else 0) * (piece == "piece_crate"))
            for i in range(levels)]


def crates(x, z):
    return [("piece_crate", (x, 0, z), 0), ("piece_crate", (x + 1.25, 0, z), 8),
            ("piece_crate", (x + 0.6, 1.2, z), 20), ("piece_crate_small", (x + 0.3, 0, z + 1.1), 15)]


def sandbags(x, z, rot=0):
    return [("piece_sandbags", (x, 0, z), rot)]


def barrels(x, z):
    return [("piece_barrel", (x, 0, z), 0), ("piece_barrel", (x + 0.8, 0, z + 0.2), 0),
            ("piece_barrel", (x + 0.3, 0, z + 0.8), 0)]


# The industrial yard: container stacks, low barriers, three sniper towers.
YARD = (
    [("piece_tower", (-26, 0, 26), 0), ("piece_tower", (26, 0, -26), 0),
     ("piece_tower", (26, 0, 26), 0)]
    + stack("piece_container", -12, -12) + [("piece_container", (-12, 0, -14.5), 0)]
    + [("piece_container", (14, 0, -6), 90), ("piece_container", (16.6, 0, -6), 90)]
    + stack("piece_container", -6, 14)
    + crates(7.4, 18) + crates(-17, -17) + crates(4, -4.5)
    + line("piece_barrier", (-22, -4.5), (-22, 4.5), 90)
    + line("piece_barrier", (22, -0.5), (22, 8.5), 90)
    + barrels(-9, -16.5) + barrels(17, 1) + barrels(-24, 8)
    + line("piece_fence", (-36, 37), (-8, 37), 0) + line("piece_fence", (8, 37), (36, 37), 0)
    + line("piece_wall", (-37, -36), (-37, -8), 90)
    + sandbags(4, 8) + sandbags(-16, 20, 90) + sandbags(20, -16)
)

# The desert outpost: long sandstone walls down the middle, huts of containers, crates.
DESERT = (
    line("piece_wall", (-14, -20), (-14, 20), 90) + line("piece_wall", (14, -20), (14, 20), 90)
    + [("piece_tower", (0, 0, 24), 0), ("piece_tower", (0, 0, -24), 0),
       ("piece_container", (-5.2, 0, 25), 90), ("piece_container", (5.2, 0, -25), 90)]
    + crates(-24.6, -14) + crates(23.4, 14) + [("piece_crate", (-1, 0, 0), 0),
                                               ("piece_crate", (0.5, 0, 0.3), 30)]
    + [("piece_tower", (-35, 0, 35), 0), ("piece_tower", (35, 0, -35), 0)]
    + barrels(-19, -6) + barrels(18, 6) + barrels(-3, 28)
    + line("piece_barrier", (-9, -5), (-9, 1), 90) + line("piece_barrier", (9, -1), (9, 5), 90)
    + [("piece_ramp", (-17.5, 0, 22.5), 0), ("piece_ramp", (17.5, 0, -22.5), 180)]
    + line("piece_fence", (-36, -37), (-20, -37), 0) + line("piece_fence", (20, 37), (36, 37), 0)
    + sandbags(-20, 4, 90) + sandbags(20, -4, 90) + sandbags(-4, -10) + sandbags(8, 18)
)

# The snowy base: a walled compound in the middle, towers for its snipers, fences.
SNOW = (
    [("piece_tower", (-26, 0, 26), 0), ("piece_tower", (26, 0, -26), 0),
     ("piece_tower", (26, 0, 26), 0)]
    + line("piece_wall", (-8, -2), (4, -2), 0) + line("piece_wall", (-4, 12), (8, 12), 0)
    + [("piece_wall", (14, 0, 5), 90), ("piece_wall", (-16, 0, 4), 90)]
    + [("piece_container", (-14, 0, -15), 90), ("piece_container", (-16.6, 0, -15), 90),
       ("piece_container", (-14, 2.6, -15), 90)]
    + [("piece_container", (12, 0, 20), 0), ("piece_container", (22, 0, 6), 90)]
    + crates(4.5, -8) + crates(-3, 20) + crates(-22, -6)
    + line("piece_barrier", (16, -12), (22, -12), 0) + line("piece_barrier", (-10, 26), (-4, 26), 0)
    + barrels(6, 3) + barrels(-20, 17) + barrels(18, 24)
    + [("piece_ramp", (-8, 0, -9), 90)]
    + line("piece_fence", (-36, -37), (-6, -37), 0) + line("piece_fence", (6, -37), (36, -37), 0)
    + line("piece_fence", (37, -30), (37, -10), 90)
    + sandbags(-26, 22) + sandbags(26, 22) + sandbags(22, -22, 90)
)

ENVIRONMENTS = [("Env Yard", "yard", YARD), ("Env Depot", "desert", DESERT),
                ("Env Base", "snow", SNOW)]


def footprint(piece, pos, rot):
    w, d, h = PIECES[piece]
    a = math.radians(rot)
    hw = 0.5 * (abs(w * math.cos(a)) + abs(d * math.sin(a)))
    hd = 0.5 * (abs(w * math.sin(a)) + abs(d * math.cos(a)))
    return (pos[0] - hw, pos[2] - hd, pos[0] + hw, pos[2] + hd, pos[1], pos[1] + h)


def points_of(env):
    """Every point a character stands on, with the kind of point."""
    out = []
    for group in env["children"]:
        kind = group["name"]
        if kind not in ("Spawn", "Sniper", "Team", "Enemy Team", "Enemy Snipers", "Barrels"):
            continue
        for p in group.get("children", []):
            at = p["position"]
            out.append((kind, p["name"], at))
            for r in p.get("children", []):
                for wp in r.get("children", []):
                    w = wp["position"]
                    out.append((kind, p["name"] + "/" + wp["name"],
                                [at[0] + w[0], at[1] + w[1], at[2] + w[2]]))
    return out


def check(name, env, pieces):
    problems = []
    boxes = [(p, footprint(p, pos, rot)) for p, pos, rot in pieces]
    for kind, point, at in points_of(env):
        x, y, z = at
        on_tower = False
        for piece, (x0, z0, x1, z1, y0, y1) in boxes:
            inside = x0 - CLEARANCE < x < x1 + CLEARANCE and z0 - CLEARANCE < z < z1 + CLEARANCE
            if not inside:
                continue
            if kind in ("Sniper", "Enemy Snipers") and piece == "piece_tower" and abs(y - y1) < 0.1:
                on_tower = True
                continue
            if y < y1:
                problems.append(f"{name}: {piece} at {x0:.1f},{z0:.1f}..{x1:.1f},{z1:.1f} "
                                f"covers {kind} {point} {at}")
        if kind in ("Sniper", "Enemy Snipers") and not on_tower:
            problems.append(f"{name}: sniper point {point} {at} is not on a tower")
    return problems


def round3(v):
    return [round(c, 3) for c in v]


def piece_object(env_name, look, piece, pos, rot, counts, models):
    # Containers and barrels take turns between their two kinds.
    if piece in ("piece_container", "piece_barrel"):
        n = sum(counts.get(k, 0) for k in (piece, piece + ("_blue" if "cont" in piece else "_steel")))
        if n % 2:
            piece += "_blue" if "cont" in piece else "_steel"
    counts[piece] = counts.get(piece, 0) + 1
    label = piece.removeprefix("piece_").replace("_", " ").capitalize()
    obj = {"template": piece, "name": f"{label} {counts[piece]}", "position": round3(pos)}
    if rot:
        obj["rotation"] = [0, rot, 0]
    if not models:
        # The environment's tint on every part that carries the piece's own material.
        colour = PALETTES[look][piece]
        tinted = primitive_look(piece, colour)
        default = primitive_look(piece, PALETTES["yard"][piece])
        sets = {}
        for mine, base in zip(tinted, default):
            if mine != base:
                drawn = next(c for c in mine["components"] if c["type"] == "MeshRenderer")
                sets[mine["name"]] = {"MeshRenderer": {"materials": drawn["materials"]}}
        if sets:
            obj["set"] = sets
    return obj


def look_objects(look):
    l = LOOKS[look]
    ground = {"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "MeshRenderer", "mesh": "box", "size": [80, 1, 80], "materials": [
            material("ground", l["ground"], l["ground_texture"], [20, 20])]}]}
    perimeter = {"name": "Perimeter", "children": []}
    for name, pos, size in BOUNDARY:
        perimeter["children"].append({"name": name, "position": pos, "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": size, "materials": [
                material("perimeter", l["perimeter"], "concrete",
                         [max(size[0], size[2]) / 4, size[1] / 4])]}]})
    sun = {"name": "Sun", "rotation": l["sun"], "components": [
        {"type": "Light", "color": l["sun_color"], "intensity": l["sun_intensity"]},
        dict({"type": "Atmosphere"}, **l["air"])]}
    return [ground, perimeter, sun]


BOUNDARY = [("North", [0, 2, 39.5], [80, 4, 1]), ("South", [0, 2, -39.5], [80, 4, 1]),
            ("East", [39.5, 2, 0], [1, 4, 78]), ("West", [-39.5, 2, 0], [1, 4, 78])]


def main():
    models = "--models" in sys.argv[1:]
    for piece in PALETTES["yard"]:
        (TEMPLATES / f"{piece}.json").write_text(
            json.dumps(template(piece, models), indent=2) + "\n")
    scene = json.loads(SCENE.read_text())
    objects = scene["objects"]
    by_name = {o.get("name"): o for o in objects}
    # The field's solid parts stay shared; each environment brings their look.
    objects[:] = [o for o in objects if o.get("name") not in ("Sun", "Fill Light")]
    by_name["Ground"]["components"] = [c for c in by_name["Ground"]["components"]
                                       if c["type"] != "MeshRenderer"]
    by_name["Boundary"]["children"] = [
        {"name": n, "position": p, "components": [{"type": "BoxCollider", "size": s}]}
        for n, p, s in BOUNDARY]
    # The snowy base shares the yard's points.
    if "Env Base" not in by_name:
        # Its routes name their waypoints by path: those must be its own.
        base = json.loads(json.dumps(by_name["Env Yard"]).replace('"Env Yard/', '"Env Base/'))
        base["name"] = "Env Base"
        objects.insert(objects.index(by_name["Env Depot"]) + 1, base)
        by_name["Env Base"] = base
        starter = next(c for c in by_name["Level Starter"]["components"]
                       if c["type"] == "game_starter")
        entry = json.loads(json.dumps(starter["EnvironmentsSPawningpoints"][0])
                           .replace("Env Yard/", "Env Base/"))
        starter["Environments"].append("Env Base")
        starter["EnvironmentsSPawningpoints"].append(entry)
    problems = []
    for env_name, look, pieces in ENVIRONMENTS:
        env = by_name[env_name]
        problems += check(env_name, env, pieces)
        counts = {}
        cover = {"name": "Cover", "children": [piece_object(env_name, look, *p, counts, models)
                                               for p in pieces]}
        kept = [c for c in env["children"]
                if c["name"] not in ("Cover", "Ground", "Perimeter", "Sun")]
        env["children"] = look_objects(look) + [cover] + kept
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    SCENE.write_text(json.dumps(scene, indent=1) + "\n")
    print(f"{SCENE.relative_to(ROOT)}: " + ", ".join(
        f"{n} {len(p)} pieces" for n, _, p in ENVIRONMENTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
