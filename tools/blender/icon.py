"""Renders the desktop icon, packaging/icons/zorvex-SIZE.png (32 to 256 pixels): the scout
robot standing, on a rounded steel badge. One Eevee render at 768 pixels,
laid over the badge and shrunk by whole factors to each size (under xvfb-run when there is no
display):

    xvfb-run -a blender -b --factory-startup -P tools/blender/icon.py -- [--out DIR]
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_models as cm  # noqa: E402  (also patches numpy for the importer)
import kit  # noqa: E402

import bpy  # noqa: E402
import numpy  # noqa: E402

FULL = 768
CLIP = "Idle"
SIZES = (256, 128, 64, 48, 32)  # each divides FULL


def render_robot(path):
    kit.reset()
    sc = cm.stage(ground=False)
    sc.render.film_transparent = True
    sc.render.image_settings.color_mode = "RGBA"
    sc.eevee.taa_render_samples = 32
    sun = bpy.data.objects["Sun"]
    sun.data.energy = 4.5
    sun.rotation_euler = (math.radians(45), math.radians(15), math.radians(-50))
    objs, actions = cm.load(os.path.join(cm.MODELS, "robot_scout.glb"))
    for o in objs:
        if o.parent is None:
            o.rotation_mode = "XYZ"
            o.rotation_euler = (0, 0, math.radians(-18))
    rig = next((o for o in objs if o.type == "ARMATURE"), None)
    if rig is not None:
        action = next((a for a in actions if cm.clip_name(a) == CLIP), None)
        if action:
            cm.play(rig, action, 0.3, 1)
    sc.frame_set(1)
    lo, hi = cm.bounds(objs)
    top = hi.z
    # The whole robot, a little from below: it looks bigger that way.
    target = (0.0, 0.0, top * 0.5)
    cm.camera(sc, (top * 0.25, -top * 1.75, top * 0.3), target, lens=50)
    sc.frame_set(1)
    cm.render(sc, path, FULL, FULL)


def badge(n):
    """The badge behind the robot, straight RGBA rows from the bottom, and its shape's alpha."""
    y, x = numpy.mgrid[0:n, 0:n].astype(numpy.float64) + 0.5
    t = y / n  # 0 at the bottom
    bottom = numpy.array([0.45, 0.24, 0.12])
    top = numpy.array([0.98, 0.74, 0.46])
    rgb = bottom + (top - bottom) * t[..., None]
    # A rounded square, soft by one output pixel at its edge.
    r = n * 0.18
    inset = n * 0.02
    qx = numpy.maximum(numpy.abs(x - n / 2) - (n / 2 - inset - r), 0)
    qy = numpy.maximum(numpy.abs(y - n / 2) - (n / 2 - inset - r), 0)
    d = numpy.hypot(qx, qy) - r  # negative inside
    soft = FULL / 256.0
    alpha = numpy.clip(0.5 - d / soft, 0, 1)
    # A dark steel rim just inside the edge.
    rim = numpy.clip(1 - numpy.abs(d + n * 0.018) / (n * 0.012), 0, 1)
    rgb = rgb * (1 - rim[..., None]) + numpy.array([0.16, 0.18, 0.2]) * rim[..., None]
    return rgb, alpha


def shrink(a, k):
    n = a.shape[0] // k
    return a.reshape(n, k, n, k, -1).mean(axis=(1, 3))


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(kit.ROOT, "packaging", "icons"))
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    raw = os.path.join(args.out, "robot_render.png")
    render_robot(raw)
    img = bpy.data.images.load(raw)
    px = numpy.array(img.pixels[:]).reshape(FULL, FULL, 4)
    bpy.data.images.remove(img)
    os.remove(raw)
    rgb, alpha = badge(FULL)
    # The robot over the badge, cut to the badge's shape.
    a = px[..., 3:4]
    rgb = px[..., :3] * a + rgb * (1 - a)
    out = numpy.concatenate([rgb * alpha[..., None], alpha[..., None]], axis=2)  # premultiplied
    for size in SIZES:
        small = shrink(out, FULL // size)
        a = small[..., 3:4]
        straight = numpy.where(a > 0, small[..., :3] / numpy.maximum(a, 1e-6), 0)
        pixels = numpy.concatenate([straight, a], axis=2)
        icon = bpy.data.images.new("icon%d" % size, size, size, alpha=True)
        icon.pixels[:] = pixels.ravel().tolist()
        icon.filepath_raw = os.path.join(args.out, "zorvex-%d.png" % size)
        icon.file_format = "PNG"
        icon.save()
        print("wrote", icon.filepath_raw, flush=True)


if __name__ == "__main__":
    main()
