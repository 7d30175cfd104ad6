"""Re-imports every content/models/*.glb and checks it: meshes, triangles, size, the armature's
bones and the clip names of the characters. Exits 1 when a file fails. With --preview it also
renders pose sheets of the characters and line-ups into DIR (Eevee; under xvfb-run when there
is no display):

    blender -b --factory-startup -P tools/blender/check_models.py -- [--preview DIR] [--sizes]
"""

import argparse
import glob
import math
import os
import sys

import numpy

# Blender 3.4's glTF importer still uses an alias that numpy 1.24 removed.
if "bool" not in numpy.__dict__:
    numpy.bool = bool

import bpy  # noqa: E402
from mathutils import Vector  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import characters  # noqa: E402
import kit  # noqa: E402
import machines  # noqa: E402
import pieces  # noqa: E402

MODELS = os.path.join(kit.ROOT, "content", "models")
BONES = {b for b, _ in characters.BONES}


def load(path):
    before = set(bpy.data.objects)
    actions_before = set(bpy.data.actions)
    bpy.ops.import_scene.gltf(filepath=path)
    objs = [o for o in bpy.data.objects if o not in before]
    actions = [a for a in bpy.data.actions if a not in actions_before]
    return objs, actions


def bounds(objs):
    lo, hi = Vector((1e9,) * 3), Vector((-1e9,) * 3)
    bpy.context.view_layer.update()
    for o in objs:
        if o.type != "MESH":
            continue
        for c in o.bound_box:
            w = o.matrix_world @ Vector(c)
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
    return lo, hi


def clip_name(action):
    # The importer names an action after its animation, with the armature's name appended.
    return action.name.split("_")[0] if action.name.rsplit("_", 1)[0] in characters.CLIPS \
        else action.name


def check(path):
    name = os.path.splitext(os.path.basename(path))[0]
    kit.reset()
    objs, actions = load(path)
    meshes = [o for o in objs if o.type == "MESH"]
    rigs = [o for o in objs if o.type == "ARMATURE"]
    tris = sum(sum(len(p.vertices) - 2 for p in o.data.polygons) for o in meshes)
    lo, hi = bounds(objs)
    size = hi - lo
    problems = []
    if not meshes:
        problems.append("no mesh")
    clips = sorted(clip_name(a) for a in actions)
    if name in characters.CHARACTERS:
        if len(rigs) != 1:
            problems.append("%d armatures" % len(rigs))
        else:
            missing = BONES - {b.name for b in rigs[0].data.bones}
            if missing:
                problems.append("bones missing: " + ", ".join(sorted(missing)))
        lacking = set(characters.CLIPS) - set(clips)
        if lacking:
            problems.append("clips missing: " + ", ".join(sorted(lacking)))
        if not all(o.find_armature() for o in meshes):
            problems.append("a mesh is not skinned")
    # Blender's frame: x across, y depth (-y is the model's front), z up.
    info = dict(name=name, meshes=len(meshes), tris=tris, width=size.x, height=size.z,
                depth=size.y, bottom=lo.z, clips=clips, problems=problems,
                kb=os.path.getsize(path) // 1024)
    return info


# ----------------------------------------------------------------------------------------------
# Preview renders


def stage(ground):
    sc = bpy.context.scene
    sc.render.engine = "BLENDER_EEVEE"
    sc.eevee.taa_render_samples = 16
    sc.eevee.use_soft_shadows = True
    sc.eevee.shadow_cascade_size = "2048"
    world = bpy.data.worlds.new("World")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.42, 0.5, 0.6, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.8
    sc.world = world
    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 3.5
    sun.data.angle = 0.05
    sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(-35))
    sc.collection.objects.link(sun)
    if ground:
        bpy.ops.mesh.primitive_plane_add(size=200)
        plane = bpy.context.active_object
        plane.data.materials.append(kit.material("ground", (0.55, 0.55, 0.52), roughness=0.9))
    return sc


def camera(sc, at, target, lens=50):
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.lens = lens
    sc.collection.objects.link(cam)
    cam.location = at
    cam.rotation_euler = (Vector(target) - Vector(at)).to_track_quat("-Z", "Y").to_euler()
    sc.camera = cam


def render(sc, path, w, h):
    sc.render.resolution_x, sc.render.resolution_y = w, h
    sc.render.resolution_percentage = 100
    sc.render.filepath = path
    sc.render.image_settings.file_format = "PNG"
    sc.render.image_settings.compression = 100
    if not sc.render.film_transparent:
        sc.render.image_settings.color_mode = "RGB"
    sc.view_settings.view_transform = "Filmic"
    bpy.ops.render.render(write_still=True)


def play(rig, action, seconds, frame):
    """Shows `action` at `seconds` when the scene stands at `frame` (an NLA strip, offset)."""
    ad = rig.animation_data or rig.animation_data_create()
    ad.action = None
    for t in list(ad.nla_tracks):
        ad.nla_tracks.remove(t)
    track = ad.nla_tracks.new()
    start = int(action.frame_range[0])
    strip = track.strips.new(action.name, start, action)
    strip.frame_start = frame - seconds * 30
    strip.frame_end = strip.frame_start + (action.frame_range[1] - action.frame_range[0])


POSES = [("Idle", 0.5), ("Walk", 0.2), ("Run", 0.15), ("Strafe", 0.2), ("Crouch", 0.5),
         ("Prone", 0.5), ("Jump", 0.4), ("Aim", 0.2), ("Fire", 0.05), ("Reload", 0.6),
         ("Hit", 0.08), ("Dead", 1.4), ("Victory", 0.6), ("Victory1", 0.6)]


def pose_sheet(name, out_dir):
    kit.reset()
    sc = stage(ground=True)
    frame = 100
    sc.frame_set(frame)
    spacing = 1.6
    for i, (clip, t) in enumerate(POSES):
        objs, actions = load(os.path.join(MODELS, name + ".glb"))
        rig = next(o for o in objs if o.type == "ARMATURE")
        rig.location.x = (i - (len(POSES) - 1) / 2) * spacing
        rig.rotation_mode = "XYZ"
        rig.rotation_euler.z = math.radians(-50)  # three-quarter view, the limbs read better
        action = next(a for a in actions if clip_name(a) == clip)
        play(rig, action, t, frame)
        for a in actions:
            if a is not action:
                bpy.data.actions.remove(a)
    width = len(POSES) * spacing
    camera(sc, (0, -width * 1.3, 2.6), (0, 0, 0.8), lens=45)
    sc.frame_set(frame)
    render(sc, os.path.join(out_dir, name + ".png"), 1400, 240)


def lineup(names, path, spacing, w, h, ground=True, frame_clip="Idle", turn=0.0, behind=False):
    kit.reset()
    sc = stage(ground)
    sc.frame_set(1)
    x = 0.0
    placed = []
    top = 0.0
    for name in names:
        objs, actions = load(os.path.join(MODELS, name + ".glb"))
        for o in objs:
            if o.parent is None:
                o.rotation_mode = "XYZ"
                o.rotation_euler.z += math.radians(turn)
        lo, hi = bounds(objs)
        width = hi.x - lo.x
        top = max(top, hi.z - min(lo.z, 0))
        roots = [o for o in objs if o.parent is None]
        for o in roots:
            o.location.x += x + width / 2 - (lo.x + hi.x) / 2
            o.location.z -= min(lo.z, 0)  # props are centred on their origin
        rig = next((o for o in objs if o.type == "ARMATURE"), None)
        if rig is not None:
            action = next((a for a in actions if clip_name(a) == frame_clip), None)
            if action:
                play(rig, action, 0.3, 1)
        placed.append(x + width / 2)
        x += width + spacing
    centre = (x - spacing) / 2
    cam_dist = max((x - spacing) * 1.25, top * 2.5)
    side = 1 if behind else -1  # from behind: as the third-person camera sees a robot
    camera(sc, (centre + cam_dist * 0.1, side * cam_dist, cam_dist * 0.3 + top * 0.3),
           (centre, 0, top * 0.45), lens=40)
    sc.frame_set(1)
    render(sc, path, w, h)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    parser = argparse.ArgumentParser()
    parser.add_argument("--preview")
    parser.add_argument("--sizes", action="store_true", help="print a Markdown size table")
    parser.add_argument("--no-characters", action="store_true", help="preview only the rest")
    args = parser.parse_args(argv)
    failed = False
    rows = []
    for path in sorted(glob.glob(os.path.join(MODELS, "*.glb"))):
        info = check(path)
        rows.append(info)
        status = "FAIL " + "; ".join(info["problems"]) if info["problems"] else "ok"
        print("%-18s %3d KB %d mesh %5d tris  %.2f x %.2f x %.2f m  %s  %s" % (
            info["name"], info["kb"], info["meshes"], info["tris"], info["width"], info["height"],
            info["depth"], ",".join(info["clips"]) or "-", status), flush=True)
        failed |= bool(info["problems"])
    if args.sizes:
        print("| file | width (x) | height (y) | depth (z) | triangles |")
        print("|---|---|---|---|---|")
        for r in rows:
            print("| %s.glb | %.2f | %.2f | %.2f | %d |" % (r["name"], r["width"], r["height"],
                                                         r["depth"], r["tris"]))
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        chars = [n for n in characters.CHARACTERS if os.path.exists(os.path.join(MODELS, n + ".glb"))]
        if not args.no_characters:
            for name in chars:
                pose_sheet(name, args.preview)
            lineup(chars, os.path.join(args.preview, "lineup.png"), 0.6, 1000, 440)
            lineup(chars, os.path.join(args.preview, "lineup_back.png"), 0.6, 1000, 440, behind=True)
        have = {r["name"] for r in rows}
        for sheet, names, gap, turn in (("pieces", pieces.BATTLEFIELD, 1.0, 0),
                                        ("props", pieces.LARGE_PROPS, 1.0, 0),
                                        ("props_small", pieces.SMALL_PROPS, 0.15, 0),
                                        ("weapons", pieces.WEAPONS, 0.15, 90),
                                        ("machines", list(machines.MACHINES), 0.8, 30)):
            names = [n for n in names if n in have]
            if names:
                lineup(names, os.path.join(args.preview, sheet + ".png"), gap, 1000, 375, turn=turn)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
