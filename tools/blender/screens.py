"""Renders the title and the backgrounds of the consent, loading and menu screens into
content/sprites/ from the models themselves (Eevee; under xvfb-run when there is no display):

    xvfb-run -a blender -b --factory-startup -P tools/blender/screens.py -- [--only NAME...]
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_models as cm  # noqa: E402  (also patches numpy for the importer)
import kit  # noqa: E402

import bpy  # noqa: E402
from mathutils import Vector  # noqa: E402

SPRITES = os.path.join(kit.ROOT, "content", "sprites")


def place(name, at, turn=0.0, clip=None, t=0.3):
    objs, actions = cm.load(os.path.join(cm.MODELS, name + ".glb"))
    roots = [o for o in objs if o.parent is None]
    for o in roots:
        o.location = Vector(at)
        o.rotation_mode = "XYZ"
        o.rotation_euler = (0, 0, math.radians(turn))
    rig = next((o for o in objs if o.type == "ARMATURE"), None)
    if rig is not None and clip:
        action = next(a for a in actions if cm.clip_name(a) == clip)
        cm.play(rig, action, t, 1)
    return objs


def ground(texture, colour, scale):
    bpy.ops.mesh.primitive_plane_add(size=400)
    plane = bpy.context.active_object
    mat = kit.material("ground_" + texture, colour, texture=texture, normal=texture + "_n",
                       roughness=0.95)
    plane.data.materials.append(mat)
    # Tile the ground's texture every `scale` metres.
    uv = plane.data.uv_layers.active.data
    for loop in plane.data.loops:
        co = plane.data.vertices[loop.vertex_index].co
        uv[loop.index].uv = (co.x / scale, co.y / scale)


def sky(colour, strength, fog):
    world = bpy.context.scene.world
    nt = world.node_tree
    nt.nodes["Background"].inputs["Color"].default_value = tuple(kit.linear(c) for c in colour) + (1,)
    nt.nodes["Background"].inputs["Strength"].default_value = strength
    if fog:
        vol = nt.nodes.new("ShaderNodeVolumePrincipled")
        vol.inputs["Density"].default_value = fog
        vol.inputs["Color"].default_value = tuple(kit.linear(c) for c in colour) + (1,)
        nt.links.new(vol.outputs["Volume"], nt.nodes["World Output"].inputs["Volume"])
        bpy.context.scene.eevee.volumetric_end = 200


def sun(energy, elevation, azimuth, colour=(1, 1, 1)):
    s = bpy.data.objects["Sun"]
    s.data.energy = energy
    s.data.color = colour
    s.rotation_euler = (math.radians(90 - elevation), 0, math.radians(azimuth))


def menu():
    kit.reset()
    sc = cm.stage(ground=False)
    ground("concrete", (0.75, 0.74, 0.7), 4.0)
    sky((0.85, 0.62, 0.45), 0.9, 0.012)
    sun(4.0, 18, 120, (1.0, 0.85, 0.7))
    place("robot_guardian", (0, 0, 0), 0, "Aim")
    place("robot_scout", (-1.6, 0.9, 0), 15, "Idle")
    place("robot_titan", (1.9, 1.1, 0), -15, "Aim")
    place("container", (-6, 9, 0), 10)
    place("container_blue", (-6.5, 9.2, 2.59), 14)
    place("tower", (8, 12, 0), 0)
    place("crate", (3.8, 3, 0), 20)
    place("barrel", (4.6, 2.2, 0))
    place("wall", (1, 14, 0), 0)
    place("wall", (-3, 14, 0), 0)
    cm.camera(sc, (0.6, -6.5, 0.9), (0.2, 0, 1.35), lens=30)
    cm.render(sc, os.path.join(SPRITES, "bg_menu.png"), 960, 540)


def loading():
    kit.reset()
    sc = cm.stage(ground=False)
    ground("sand", (1, 1, 1), 6.0)
    sky((0.9, 0.78, 0.6), 1.0, 0.01)
    sun(4.5, 35, -60, (1.0, 0.93, 0.8))
    place("robot_titan", (0, 0, 0), 25, "Aim")
    place("sandbags", (2.2, -1.0, 0), -10)
    place("sandbags", (-2.4, 2.0, 0), 20)
    place("barrier", (-4, 6, 0), 30)
    place("container", (7, 12, 0), -30)
    place("soldier", (-3.5, 8, 0), 160, "Run", 0.2)
    place("soldier", (-1.5, 10, 0), 170, "Run", 0.4)
    cm.camera(sc, (-1.8, -4.2, 0.6), (0.3, 0, 1.5), lens=28)
    cm.render(sc, os.path.join(SPRITES, "bg_loading.png"), 960, 540)


def consent():
    kit.reset()
    sc = cm.stage(ground=False)
    ground("snow", (1, 1, 1), 6.0)
    sky((0.55, 0.62, 0.72), 0.7, 0.02)
    sun(2.5, 20, 200, (0.85, 0.9, 1.0))
    place("robot_scout", (0, 0, 0), -20, "Idle")
    place("fence", (-3, 5, 0), 10)
    place("fence", (1, 5.6, 0), 10)
    place("tower", (-7, 12, 0), 20)
    place("crate_small", (1.6, 1.4, 0), 30)
    place("soldier_sniper", (4, 9, 3.0), 180, "Aim")
    cm.camera(sc, (2.2, -5.0, 1.0), (0, 0, 1.2), lens=32)
    cm.render(sc, os.path.join(SPRITES, "bg_consent.png"), 960, 540)


def title():
    kit.reset()
    sc = bpy.context.scene
    sc.render.engine = "BLENDER_EEVEE"
    sc.eevee.taa_render_samples = 16
    sc.render.film_transparent = True
    world = bpy.data.worlds.new("World")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.5, 0.55, 0.6, 1)
    sc.world = world
    font = bpy.data.fonts.load(os.path.join(kit.ROOT, "content", "fonts", "DejaVuSans.ttf"))
    curve = bpy.data.curves.new("Title", "FONT")
    curve.body = "ZORVEX"
    curve.font = font
    curve.align_x = "CENTER"
    curve.align_y = "CENTER"
    curve.extrude = 0.12
    curve.bevel_depth = 0.025
    curve.offset = 0.0
    curve.space_character = 1.22
    ob = bpy.data.objects.new("Title", curve)
    ob.rotation_euler = (math.radians(90), 0, 0)
    ob.scale = (1, 1, 1)
    sc.collection.objects.link(ob)
    face = kit.material("face", (0.85, 0.55, 0.15), metallic=0.9, roughness=0.3)
    rim = kit.material("rim", (0.2, 0.22, 0.25), metallic=0.9, roughness=0.35,
                       emissive=(0.15, 0.07, 0.0))
    curve.materials.append(face)
    curve.materials.append(rim)
    sun_ob = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun_ob.data.energy = 4
    sun_ob.rotation_euler = (math.radians(60), math.radians(-20), math.radians(-20))
    sc.collection.objects.link(sun_ob)
    bar = kit.Builder("Bar")
    bar.box((3.6, 0.05, 0.04), (0, 0.05, -0.42), kit.material("bar", (0.3, 0.9, 1.0),
                                                              emissive=(0.3, 0.9, 1.0)))
    bar.make()
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.type = "ORTHO"
    cam.data.ortho_scale = 4.4
    cam.location = (0, -10, 0)
    cam.rotation_euler = (math.radians(90), 0, 0)
    sc.collection.objects.link(cam)
    sc.camera = cam
    sc.render.image_settings.color_mode = "RGBA"
    cm.render(sc, os.path.join(SPRITES, "title.png"), 1024, 256)


SCREENS = {"title": title, "bg_menu": menu, "bg_loading": loading, "bg_consent": consent}


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args(argv)
    for name, make in SCREENS.items():
        if args.only and name not in args.only:
            continue
        make()
        print("rendered", name, flush=True)


if __name__ == "__main__":
    main()
