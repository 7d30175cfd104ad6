#!/usr/bin/env python3
"""Lays out the environments of the battle scene (content/scenes/1.json) from the modular
battlefield pieces (content/templates/piece_*.json): for each environment its ground, the
perimeter's look, its sun, its sky and fog (an Atmosphere) and its cover, replacing those
children of the "Env ..." objects and leaving their spawning points alone. Checks that no
piece stands on a spawning point, a route or a barrel point, and that sniper points stand on
a tower. Run from the repository: python3 tools/layout_battlefields.py
"""

import copy
import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCENE = ROOT / "content" / "scenes" / "1.json"

# Footprints (x, z) and heights in metres of each piece at rotation 0; the templates' colliders
# have these sizes.
PIECES = {
    "piece_wall": (4.0, 0.4, 3.0),
    "piece_barrier": (3.0, 0.6, 1.1),
    "piece_container": (6.0, 2.4, 2.6),
    "piece_crate": (1.2, 1.2, 1.2),
    "piece_ramp": (3.0, 5.0, 1.5),
    "piece_barrel": (0.7, 0.7, 1.0),
    "piece_tower": (4.0, 4.0, 3.0),
    "piece_fence": (4.0, 0.1, 1.8),
}
CLEARANCE = 1.0  # metres kept free around every point a character stands on

LOOKS = {
    "yard": {
        "ground": "#7b7a73", "ground_texture": "concrete", "perimeter": "#6d6a63",
        "sun": [42, -35, 0], "sun_color": [1.0, 0.95, 0.86, 1], "sun_intensity": 1.15,
        "air": {"zenith": "#3d6fb0", "horizon": "#b4c4d4", "ground": "#6a6c6e",
                "sky_ambient": "#94a2b4", "ground_ambient": "#6a655e",
                "fog_color": "#b4c4d4", "fog_start": 35, "fog_end": 190, "sun_size": 2.2},
    },
    "desert": {
        "ground": "#c9a46c", "ground_texture": "sand", "perimeter": "#b08a5c",
        "sun": [62, 20, 0], "sun_color": [1.0, 0.93, 0.78, 1], "sun_intensity": 1.35,
        "air": {"zenith": "#2f6cc4", "horizon": "#e6d3ae", "ground": "#b89a70",
                "sky_ambient": "#a9b8cc", "ground_ambient": "#9a7f5c",
                "fog_color": "#e2cfa8", "fog_start": 40, "fog_end": 220, "sun_size": 2.8},
    },
    "snow": {
        "ground": "#e4eaf0", "ground_texture": "snow", "perimeter": "#8f98a2",
        "sun": [22, 140, 0], "sun_color": [1.0, 0.88, 0.76, 1], "sun_intensity": 0.95,
        "air": {"zenith": "#6d8fb8", "horizon": "#d4dde8", "ground": "#c6ced8",
                "sky_ambient": "#a6b4c8", "ground_ambient": "#8c96a4",
                "fog_color": "#d4dde8", "fog_start": 18, "fog_end": 130, "sun_size": 1.8},
    },
}

# Colours of the pieces per environment (containers get one of several).
PALETTES = {
    "yard": {"piece_wall": "#8f8c84", "piece_barrier": "#a3a097", "piece_crate": "#8a6a42",
             "piece_container": ["#9a4630", "#2f5f8a", "#3f6e43", "#b08a2e"],
             "piece_tower": "#6f7378", "piece_barrel": "#2f5f8a", "piece_ramp": "#7d7a72",
             "piece_fence": "#9aa0a6"},
    "desert": {"piece_wall": "#c2a070", "piece_barrier": "#b89868", "piece_crate": "#9b7a4c",
               "piece_container": ["#a8734a", "#7d8a6a", "#b59a6a"],
               "piece_tower": "#a08462", "piece_barrel": "#6e5a3c", "piece_ramp": "#b3956a",
               "piece_fence": "#8a7a64"},
    "snow": {"piece_wall": "#9aa3ad", "piece_barrier": "#b5bcc4", "piece_crate": "#6f5a40",
             "piece_container": ["#7a3a38", "#3d5670", "#59606a"],
             "piece_tower": "#5c646e", "piece_barrel": "#a33a2a", "piece_ramp": "#c8d0d8",
             "piece_fence": "#4a525c"},
}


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
            ("piece_crate", (x + 0.6, 1.2, z), 20)]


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
)

# The desert outpost: long sandstone walls down the middle, huts of containers, crates.
DESERT = (
    line("piece_wall", (-14, -20), (-14, 20), 90) + line("piece_wall", (14, -20), (14, 20), 90)
    + [("piece_tower", (0, 0, 24), 0), ("piece_tower", (0, 0, -24), 0),
       ("piece_container", (-5.2, 0, 24), 90), ("piece_container", (5.2, 0, -24), 90)]
    + crates(-24.6, -14) + crates(23.4, 14) + [("piece_crate", (-1, 0, 0), 0),
                                               ("piece_crate", (0.5, 0, 0.3), 30)]
    + [("piece_tower", (-35, 0, 35), 0), ("piece_tower", (35, 0, -35), 0)]
    + barrels(-19, -6) + barrels(18, 6) + barrels(-3, 28)
    + line("piece_barrier", (-9, -5), (-9, 1), 90) + line("piece_barrier", (9, -1), (9, 5), 90)
    + [("piece_ramp", (-17.5, 0, 22.5), 0), ("piece_ramp", (17.5, 0, -22.5), 180)]
    + line("piece_fence", (-36, -37), (-20, -37), 0) + line("piece_fence", (20, 37), (36, 37), 0)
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


def piece_object(env_name, look, piece, pos, rot, counts):
    counts[piece] = counts.get(piece, 0) + 1
    colour = PALETTES[look][piece]
    if isinstance(colour, list):
        colour = colour[(counts[piece] - 1) % len(colour)]
    label = piece.removeprefix("piece_").capitalize()
    obj = {"template": piece, "name": f"{label} {counts[piece]}", "position": round3(pos)}
    if rot:
        obj["rotation"] = [0, rot, 0]
    obj["set"] = {"Art": {"MeshRenderer": {"materials": [
        {"name": piece.removeprefix("piece_"), "colors": {"_Color": colour}}]}}}
    return obj


def look_objects(look):
    l = LOOKS[look]
    ground = {"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "MeshRenderer", "mesh": "box", "size": [80, 1, 80], "materials": [
            {"name": "ground", "colors": {"_Color": l["ground"]}}]}]}
    perimeter = {"name": "Perimeter", "children": []}
    for name, pos, size in BOUNDARY:
        perimeter["children"].append({"name": name, "position": pos, "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": size, "materials": [
                {"name": "perimeter", "colors": {"_Color": l["perimeter"]}}]}]})
    sun = {"name": "Sun", "rotation": l["sun"], "components": [
        {"type": "Light", "color": l["sun_color"], "intensity": l["sun_intensity"]},
        dict({"type": "Atmosphere"}, **l["air"])]}
    return [ground, perimeter, sun]


BOUNDARY = [("North", [0, 2, 39.5], [80, 4, 1]), ("South", [0, 2, -39.5], [80, 4, 1]),
            ("East", [39.5, 2, 0], [1, 4, 78]), ("West", [-39.5, 2, 0], [1, 4, 78])]


def main():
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
        base = copy.deepcopy(by_name["Env Yard"])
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
        cover = {"name": "Cover", "children": [piece_object(env_name, look, *p, counts)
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
