"""The characters: three robots, the soldier, the sniper and the companion. Each is one skinned
mesh (every part rigidly bound to one bone) on a sixteen-bone armature, with keyframed clips.

All bones point up in their rest pose with no roll, so a bone's local axes are the model's
axes: x is the character's left (a positive turn tips the top forward), y is up (positive
turns to the left), z is forward (positive swings a hanging limb to the left).
"""

import json
import math
import os

import bpy
from mathutils import Euler, Vector

import kit

BONES = [
    ("Hips", None), ("Spine", "Hips"), ("Chest", "Spine"), ("Head", "Chest"),
    ("UpperArm_L", "Chest"), ("LowerArm_L", "UpperArm_L"), ("Hand_L", "LowerArm_L"),
    ("UpperArm_R", "Chest"), ("LowerArm_R", "UpperArm_R"), ("Hand_R", "LowerArm_R"),
    ("UpperLeg_L", "Hips"), ("LowerLeg_L", "UpperLeg_L"), ("Foot_L", "LowerLeg_L"),
    ("UpperLeg_R", "Hips"), ("LowerLeg_R", "UpperLeg_R"), ("Foot_R", "LowerLeg_R"),
]

# Clip lengths of states the animator graphs do not name.
EXTRA_LENGTHS = {"Strafe": 0.8, "Reload": 1.6, "Hit": 0.4, "Shoot": 0.5, "Aim": 1.0, "Fire": 0.3,
                 "Idle": 2.0, "Walk": 0.9, "Run": 0.6, "Crouch": 1.5, "Prone": 1.5, "Jump": 0.8,
                 "Dead": 1.5, "Victory": 2.5, "Victory1": 2.5}
LOOPING = {"Idle", "Walk", "Run", "Strafe", "Crouch", "Prone", "Victory", "Victory1", "Shoot", "Aim"}
# Clips of an upper-body layer key only these bones, so the legs keep the layer below.
UPPER_BODY_CLIPS = {"Aim", "Fire"}
UPPER_BODY = {"Spine", "Chest", "Head", "UpperArm_L", "LowerArm_L", "Hand_L", "UpperArm_R",
              "LowerArm_R", "Hand_R"}
CLIPS = ["Idle", "Walk", "Run", "Strafe", "Crouch", "Prone", "Jump", "Shoot", "Aim", "Fire",
         "Reload", "Hit", "Dead", "Victory", "Victory1"]


def graph_lengths(graph):
    """State lengths of an animator graph, so the clips match the states that play them."""
    path = os.path.join(kit.ROOT, "content", "animators", graph + ".json")
    lengths = dict(EXTRA_LENGTHS)
    with open(path) as f:
        doc = json.load(f)
    for layer in doc["layers"]:
        for s in layer["states"]:
            lengths[s["name"]] = float(s["length"])
    return lengths


class Rig:
    """Joint positions of a character in its rest pose (Blender frame, metres)."""

    def __init__(self, hip_z, knee_z, ankle_z, hip_x, spine_z, chest_z, neck_z, shoulder,
                 elbow_l, wrist_l, elbow_r, wrist_r):
        self.j = {
            "Hips": (0, 0, hip_z), "Spine": (0, 0, spine_z), "Chest": (0, 0, chest_z),
            "Head": (0, 0, neck_z),
            "UpperArm_L": (shoulder[0], shoulder[1], shoulder[2]), "LowerArm_L": elbow_l,
            "Hand_L": wrist_l,
            "UpperArm_R": (-shoulder[0], shoulder[1], shoulder[2]), "LowerArm_R": elbow_r,
            "Hand_R": wrist_r,
            "UpperLeg_L": (hip_x, 0, hip_z), "LowerLeg_L": (hip_x, 0, knee_z),
            "Foot_L": (hip_x, 0, ankle_z),
            "UpperLeg_R": (-hip_x, 0, hip_z), "LowerLeg_R": (-hip_x, 0, knee_z),
            "Foot_R": (-hip_x, 0, ankle_z),
        }
        self.hip_z, self.knee_z, self.ankle_z = hip_z, knee_z, ankle_z
        self.thigh, self.shin = hip_z - knee_z, knee_z - ankle_z

    def __getitem__(self, k):
        return self.j[k]


def armature(name, rig):
    arm = bpy.data.armatures.new(name + "Rig")
    ob = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    bpy.ops.object.mode_set(mode="EDIT")
    for bone, parent in BONES:
        eb = arm.edit_bones.new(bone)
        eb.head = Vector(rig[bone])
        eb.tail = eb.head + Vector((0, 0, 0.1))
        eb.roll = 0
        if parent:
            eb.parent = arm.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in ob.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return ob


# Poses: {bone: (x, y, z) degrees, "loc": (left, up, forward) metres for the hips}.


def lerp_pose(a, b, t):
    out = {}
    for k in set(a) | set(b):
        va = a.get(k, (0, 0, 0))
        vb = b.get(k, (0, 0, 0))
        out[k] = tuple(va[i] + (vb[i] - va[i]) * t for i in range(3))
    return out


def keyed(keys, p):
    """Piecewise pose through (phase, pose) keys, eased between them."""
    for (p0, a), (p1, b) in zip(keys, keys[1:]):
        if p0 <= p <= p1:
            t = 0 if p1 == p0 else (p - p0) / (p1 - p0)
            return lerp_pose(a, b, t * t * (3 - 2 * t))
    return dict(keys[-1][1])


def add(*poses):
    out = {}
    for pose in poses:
        for k, v in pose.items():
            o = out.get(k, (0, 0, 0))
            out[k] = (o[0] + v[0], o[1] + v[1], o[2] + v[2])
    return out


def gait(p, swing, knee, bob, lean, arm_swing, twist):
    s, c = math.sin(2 * math.pi * p), math.cos(2 * math.pi * p)
    ul, ur = -swing * s, swing * s
    kl, kr = 5 + knee * max(0.0, c), 5 + knee * max(0.0, -c)
    return {
        "UpperLeg_L": (ul, 0, 0), "UpperLeg_R": (ur, 0, 0),
        "LowerLeg_L": (kl, 0, 0), "LowerLeg_R": (kr, 0, 0),
        "Foot_L": (-(ul + kl) * 0.6, 0, 0), "Foot_R": (-(ur + kr) * 0.6, 0, 0),
        "loc": (0, -bob * (0.5 - 0.5 * math.cos(4 * math.pi * p)), 0),
        "Spine": (lean, twist * s, 0), "Chest": (0, -twist * 0.6 * s, 0),
        "UpperArm_L": (arm_swing * s, 0, 0), "UpperArm_R": (-arm_swing * s, 0, 0),
        "Head": (-lean * 0.7, -twist * 0.4 * s, 0),
    }


class Clips:
    """The clip poses of one character; `armed` soldiers keep both hands on the rifle."""

    def __init__(self, rig, armed):
        self.rig, self.armed = rig, armed
        self.arm_swing = 3 if armed else 10

    def aim(self, raise_by=40):
        """Arms raised to the shoulder, the weapons kept level: soldiers turn the hands back
        (the rifle is in them), robots the forearms (their guns are the forearms)."""
        if self.armed:
            # The left elbow bends so the left hand stays under the raised rifle's fore-end.
            bend = raise_by * 0.7
            return {"UpperArm_L": (-raise_by, 0, 0), "UpperArm_R": (-raise_by, 0, 0),
                    "LowerArm_L": (bend, 0, 0), "Hand_L": (raise_by - bend, 0, 0),
                    "Hand_R": (raise_by, 0, 0), "Head": (6, 0, 0)}
        return {"UpperArm_L": (-raise_by, 0, 0), "UpperArm_R": (-raise_by, 0, 0),
                "LowerArm_L": (raise_by, 0, 0), "LowerArm_R": (raise_by, 0, 0), "Head": (6, 0, 0)}

    def crouch_drop(self, thigh, knee):
        r = self.rig
        return r.hip_z - (r.ankle_z + r.thigh * math.cos(math.radians(thigh)) +
                          r.shin * math.cos(math.radians(knee - thigh)))

    def pose(self, clip, p, length):
        r = self.rig
        if clip == "Idle":
            b = math.sin(2 * math.pi * p)
            return {"Chest": (1.5 * b, 0, 0), "Spine": (2, 0, 0),
                    "Head": (-1, 8 * math.sin(2 * math.pi * p + 1), 0),
                    "UpperArm_L": (1.5 * b, 0, 0), "UpperArm_R": (1.5 * b, 0, 0),
                    "loc": (0, -0.008 * (1 + b), 0)}
        if clip == "Walk":
            return gait(p, 24, 38, 0.03, 4, self.arm_swing, 5)
        if clip == "Run":
            return gait(p, 40, 75, 0.05, 14, self.arm_swing * 2, 8)
        if clip == "Strafe":
            s = math.sin(2 * math.pi * p)
            o = 0.5 - 0.5 * math.cos(4 * math.pi * p)
            kl, kr = 30 * max(0.0, s), 30 * max(0.0, -s)
            return {"UpperLeg_L": (-kl * 0.6, 0, 14 * o), "UpperLeg_R": (-kr * 0.6, 0, -14 * o),
                    "LowerLeg_L": (kl, 0, 0), "LowerLeg_R": (kr, 0, 0),
                    "Foot_L": (-kl * 0.4, 0, -14 * o), "Foot_R": (-kr * 0.4, 0, 14 * o),
                    "loc": (0.03 * s, -0.03 * o, 0), "Spine": (4, 0, -3 * s)}
        if clip == "Crouch":
            b = math.sin(2 * math.pi * p)
            thigh, knee = 75, 100
            return {"loc": (0, -self.crouch_drop(thigh, knee), 0.05),
                    "UpperLeg_L": (-thigh, 0, 4), "UpperLeg_R": (-thigh + 10, 0, -4),
                    "LowerLeg_L": (knee, 0, 0), "LowerLeg_R": (knee + 8, 0, 0),
                    "Foot_L": (-(knee - thigh), 0, 0), "Foot_R": (-(knee - thigh) + 2, 0, 0),
                    "Spine": (22, 0, 0), "Chest": (4 + 1.5 * b, 0, 0), "Head": (-22, 0, 0)}
        if clip == "Prone":
            b = math.sin(2 * math.pi * p)
            return {"loc": (0, -(r.hip_z - 0.17), -0.1), "Hips": (86, 0, 0),
                    "Spine": (-12, 0, 0), "Chest": (-8 + b, 0, 0), "Head": (-45, 0, 0),
                    "UpperArm_L": (-75, 0, -10), "UpperArm_R": (-75, 0, 10),
                    "Hand_L": (10, 0, 0), "Hand_R": (10, 0, 0),
                    "UpperLeg_L": (4, 0, 8), "UpperLeg_R": (4, 0, -8),
                    "Foot_L": (60, 0, 0), "Foot_R": (60, 0, 0)}
        if clip == "Jump":
            crouch = {"UpperLeg_L": (-25, 0, 0), "UpperLeg_R": (-25, 0, 0),
                      "LowerLeg_L": (40, 0, 0), "LowerLeg_R": (40, 0, 0),
                      "Foot_L": (-15, 0, 0), "Foot_R": (-15, 0, 0), "Spine": (10, 0, 0),
                      "loc": (0, -0.1, 0)}
            push = {"UpperLeg_L": (5, 0, 0), "UpperLeg_R": (8, 0, 0), "Foot_L": (30, 0, 0),
                    "Foot_R": (30, 0, 0), "UpperArm_L": (-25, 0, 10), "UpperArm_R": (-25, 0, -10)}
            tuck = {"UpperLeg_L": (-70, 0, 0), "UpperLeg_R": (-50, 0, 0),
                    "LowerLeg_L": (95, 0, 0), "LowerLeg_R": (80, 0, 0),
                    "Foot_L": (-10, 0, 0), "Foot_R": (-10, 0, 0), "Spine": (8, 0, 0),
                    "UpperArm_L": (-35, 0, 20), "UpperArm_R": (-35, 0, -20)}
            land = {"UpperLeg_L": (-30, 0, 0), "UpperLeg_R": (-20, 0, 0),
                    "LowerLeg_L": (35, 0, 0), "LowerLeg_R": (30, 0, 0), "Spine": (6, 0, 0)}
            return keyed([(0, crouch), (0.2, push), (0.55, tuck), (1.0, land)], p)
        if clip in ("Shoot", "Aim", "Fire"):
            base = self.aim()
            if clip == "Aim":
                s = math.sin(2 * math.pi * p)
                return add(base, {"Chest": (s * 0.8, s * 1.5, 0), "Spine": (3, 0, 0)})
            kick_t = p * length
            k = math.exp(-kick_t / 0.06) * min(1.0, kick_t / 0.02)
            return add(base, {"Chest": (-6 * k, 2 * k, 0), "Hand_R": (-10 * k, 0, 0),
                              "Hand_L": (-10 * k, 0, 0), "UpperArm_R": (8 * k, 0, 0),
                              "UpperArm_L": (8 * k, 0, 0), "Head": (-3 * k, 0, 0),
                              "Spine": (3, 0, 0)})
        if clip == "Reload":
            rest = {}
            tilt = {"Hand_R": (-25, 0, 20), "Head": (18, 0, 0), "Chest": (4, 0, 0)}
            away = add(tilt, {"UpperArm_L": (20, 0, 25), "LowerArm_L": (30, 0, 0)})
            back = add(tilt, {"UpperArm_L": (5, 0, 5), "LowerArm_L": (10, 0, 0)})
            slap = add(tilt, {"UpperArm_L": (-5, 0, 0), "Hand_L": (-15, 0, 0)})
            return keyed([(0, rest), (0.15, tilt), (0.35, away), (0.55, away), (0.7, back),
                          (0.8, slap), (1.0, rest)], p)
        if clip == "Hit":
            hit = {"Chest": (-18, 6, 0), "Spine": (-6, 0, 0), "Head": (-25, -8, 0),
                   "UpperArm_L": (10, 0, 10), "UpperArm_R": (10, 0, -10), "loc": (0, 0, -0.05)}
            return keyed([(0, {}), (0.2, hit), (1.0, {})], p)
        if clip == "Dead":
            hit = {"Chest": (-15, 0, 0), "Head": (-20, 0, 0)}
            buckle = {"LowerLeg_L": (60, 0, 0), "LowerLeg_R": (50, 0, 0), "UpperLeg_L": (-35, 0, 0),
                      "UpperLeg_R": (-25, 0, 0), "Hips": (-25, 0, 0), "loc": (0, -0.3, 0.05),
                      "Chest": (-10, 0, 0), "UpperArm_L": (10, 0, 30), "UpperArm_R": (10, 0, -30)}
            down = {"Hips": (-86, 0, 0), "loc": (0, -(r.hip_z - 0.16), 0.45),
                    "UpperLeg_L": (10, 0, 10), "UpperLeg_R": (6, 0, -12),
                    "LowerLeg_L": (8, 0, 0), "LowerLeg_R": (20, 0, 0),
                    "UpperArm_L": (30, 0, 70), "UpperArm_R": (20, 0, -65),
                    "LowerArm_L": (20, 0, 0), "Head": (8, 20, 0), "Foot_L": (-20, 0, 0),
                    "Foot_R": (-20, 0, 0)}
            return keyed([(0, {}), (0.1, hit), (0.35, buckle), (0.7, down), (1.0, down)], p)
        if clip == "Victory":
            pump = math.sin(4 * math.pi * p)
            return {"UpperArm_R": (-150 - 10 * pump, 0, 0), "Hand_R": (30, 0, 0),
                    "UpperArm_L": (5, 0, 20), "LowerArm_L": (-30, 0, 0),
                    "Head": (-15, 0, 0), "Chest": (-5, 0, 0),
                    "loc": (0, 0.02 * abs(pump), 0)}
        if clip == "Victory1":
            b = abs(math.sin(2 * math.pi * p))
            return {"UpperArm_L": (-155, 0, -25), "UpperArm_R": (-155, 0, 25),
                    "Hand_L": (40, 0, 0), "Hand_R": (40, 0, 0), "Head": (-20, 0, 0),
                    "Chest": (-8, 0, 0), "loc": (0, 0.05 * b, 0),
                    "UpperLeg_L": (0, 0, 8), "UpperLeg_R": (0, 0, -8)}
        raise KeyError(clip)


def key_clips(rig_ob, rig, lengths, armed, keys_per_second=15):
    clips = Clips(rig, armed)
    rig_ob.animation_data_create()
    for clip in CLIPS:
        length = lengths[clip]
        action = bpy.data.actions.new(clip)
        action.use_fake_user = True
        rig_ob.animation_data.action = action
        frames = max(2, int(round(length * keys_per_second)))
        prev = {}
        for i in range(frames + 1):
            p = i / frames
            pose = clips.pose(clip, p if (clip not in LOOPING or i < frames) else 0.0, length)
            frame = 1 + p * length * 30
            for pb in rig_ob.pose.bones:
                if clip in UPPER_BODY_CLIPS and pb.name not in UPPER_BODY:
                    continue
                rot = pose.get(pb.name, (0, 0, 0))
                q = Euler([math.radians(a) for a in rot], "XYZ").to_quaternion()
                if prev.get(pb.name) is not None and prev[pb.name].dot(q) < 0:
                    q.negate()  # stay on one hemisphere so keys blend the short way
                prev[pb.name] = q
                pb.rotation_quaternion = q
                pb.keyframe_insert("rotation_quaternion", frame=frame, group=pb.name)
                if pb.name == "Hips":
                    pb.location = pose.get("loc", (0, 0, 0))
                    pb.keyframe_insert("location", frame=frame, group=pb.name)
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        action.frame_range = (1, 1 + length * 30)
    rig_ob.animation_data.action = bpy.data.actions["Idle"]
    for pb in rig_ob.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)


# ----------------------------------------------------------------------------------------------
# Soldiers


def soldier_rig():
    return Rig(hip_z=0.95, knee_z=0.52, ankle_z=0.09, hip_x=0.1, spine_z=1.05, chest_z=1.22,
               neck_z=1.55, shoulder=(0.21, 0.0, 1.46), elbow_l=(0.21, -0.16, 1.23),
               wrist_l=(0.05, -0.42, 1.17), elbow_r=(-0.23, 0.03, 1.19),
               wrist_r=(-0.13, -0.2, 1.12))


def build_soldier(name, uniform, vest_colour, headgear, rifle):
    kit.reset()
    rig = soldier_rig()
    rig_ob = armature(name, rig)
    cloth = kit.material("soldier", uniform, texture="camo", roughness=0.9)
    vest = kit.material("vest", vest_colour, texture="camo", roughness=0.85)
    skin = kit.material("skin", (0.72, 0.53, 0.4), roughness=0.7)
    boots = kit.material("boots", (0.08, 0.07, 0.06), roughness=0.8)
    gear = kit.material("gear", (0.16, 0.16, 0.14), roughness=0.75)
    helmet = kit.material("helmet", tuple(c * 0.8 for c in vest_colour), texture="camo",
                          roughness=0.6)
    gun = kit.material("rifle", (0.09, 0.09, 0.1), texture="metal", metallic=0.7, roughness=0.45)
    lens = kit.material("lens", (0.05, 0.1, 0.1), roughness=0.2, emissive=(0.1, 0.35, 0.3))

    b = kit.Builder(name + "Body", uv_scale=3.0)
    # Legs and boots.
    for side, s in (("L", 1), ("R", -1)):
        hip, knee, ankle = (Vector(rig["UpperLeg_" + side]), Vector(rig["LowerLeg_" + side]),
                            Vector(rig["Foot_" + side]))
        b.beam(hip, knee, 0.16, 0.18, cloth, "UpperLeg_" + side, pad=0.03)
        b.box((0.06, 0.07, 0.12), (hip.x + 0.07 * s, -0.02, 0.75), gear, "UpperLeg_" + side)
        b.beam(knee, ankle, 0.13, 0.15, cloth, "LowerLeg_" + side, pad=0.02)
        b.box((0.14, 0.05, 0.12), (knee.x, -0.09, knee.z), gear, "LowerLeg_" + side, bevel=0.015)
        b.box((0.14, 0.28, 0.11), (ankle.x, -0.05, 0.055), boots, "Foot_" + side, bevel=0.02)
    # Pelvis, belt, torso and vest.
    b.box((0.34, 0.21, 0.2), (0, 0, 0.95), cloth, "Hips", bevel=0.03)
    b.box((0.36, 0.23, 0.06), (0, 0, 1.03), gear, "Hips")
    b.box((0.32, 0.2, 0.2), (0, 0, 1.14), cloth, "Spine", bevel=0.03)
    b.box((0.42, 0.24, 0.3), (0, 0, 1.38), cloth, "Chest", bevel=0.04)
    b.box((0.45, 0.3, 0.34), (0, 0, 1.3), vest, "Chest", bevel=0.03)
    for x in (-0.13, 0.0, 0.13):
        b.box((0.1, 0.06, 0.11), (x, -0.17, 1.22), vest, "Chest", bevel=0.01)
    b.box((0.32, 0.15, 0.34), (0, 0.22, 1.33), gear, "Chest", bevel=0.03)
    b.cylinder(0.008, 0.35, (0.1, 0.25, 1.62), gear, "Chest", segments=4)
    # Arms.
    for side in ("L", "R"):
        sh, el, wr = (Vector(rig["UpperArm_" + side]), Vector(rig["LowerArm_" + side]),
                      Vector(rig["Hand_" + side]))
        b.box((0.15, 0.16, 0.14), sh + Vector((0, 0, -0.02)), cloth, "UpperArm_" + side, bevel=0.03)
        b.beam(sh, el, 0.11, 0.12, cloth, "UpperArm_" + side, pad=0.02)
        b.beam(el, wr, 0.095, 0.1, cloth, "LowerArm_" + side, pad=0.02)
        b.box((0.08, 0.1, 0.09), wr + (wr - el).normalized() * 0.04, skin, "Hand_" + side,
              bevel=0.015)
    # Head and headgear.
    b.cylinder(0.055, 0.12, (0, 0, 1.58), skin, "Head", segments=8)
    b.box((0.19, 0.22, 0.24), (0, -0.01, 1.7), skin, "Head", bevel=0.05)
    if headgear == "helmet":
        b.sphere(0.15, (0, 0.0, 1.76), helmet, "Head", segments=10, rings=5, scale=(1, 1.1, 0.72))
        b.box((0.31, 0.34, 0.03), (0, 0.0, 1.74), helmet, "Head", bevel=0.01)
        b.box((0.17, 0.03, 0.04), (0, -0.125, 1.72), lens, "Head")
    else:
        # A soft cap and a face wrap, the sniper's.
        b.cylinder(0.125, 0.09, (0, 0.0, 1.8), helmet, "Head", segments=10)
        b.cylinder(0.17, 0.02, (0, -0.01, 1.76), helmet, "Head", segments=12)
        b.box((0.2, 0.05, 0.09), (0, -0.12, 1.64), vest, "Head", bevel=0.01)
        b.box((0.5, 0.34, 0.18), (0, 0.04, 1.46), vest, "Chest", bevel=0.05)
    body = b.make(rig_ob)

    # The rifle, its own mesh so a renderer may leave it out, held by the right hand.
    g = kit.Builder(name + "Rifle", uv_scale=4.0)
    gx, gz = -0.07, 1.15
    wr = Vector(rig["Hand_R"])
    grip_y = wr.y - 0.02
    long = rifle == "sniper"
    barrel = 0.55 if long else 0.3
    g.box((0.05, 0.42, 0.09), (gx, grip_y - 0.12, gz), gun, "Hand_R", bevel=0.01)
    g.box((0.04, 0.22, 0.09), (gx, grip_y + 0.18, gz - 0.03), gun, "Hand_R", bevel=0.01)
    g.box((0.035, 0.05, 0.1), (gx, grip_y + 0.02, gz - 0.08), gun, "Hand_R", rot=(-15, 0, 0))
    g.cylinder(0.016, barrel, (gx, grip_y - 0.33 - barrel / 2, gz + 0.01), gun, "Hand_R", axis="y",
               segments=6)
    if long:
        g.cylinder(0.03, 0.28, (gx, grip_y - 0.1, gz + 0.09), gun, "Hand_R", axis="y", segments=8)
        g.box((0.02, 0.02, 0.12), (gx + 0.03, grip_y - 0.45, gz - 0.08), gun, "Hand_R",
              rot=(20, 0, 0))
        g.box((0.02, 0.02, 0.12), (gx - 0.03, grip_y - 0.45, gz - 0.08), gun, "Hand_R",
              rot=(20, 0, 0))
    else:
        g.box((0.035, 0.06, 0.15), (gx, grip_y - 0.15, gz - 0.1), gun, "Hand_R", rot=(12, 0, 0))
        g.box((0.025, 0.1, 0.035), (gx, grip_y - 0.1, gz + 0.06), gun, "Hand_R")
    g.make(rig_ob)
    return rig_ob, rig, body


# ----------------------------------------------------------------------------------------------
# Robots


def build_robot(name, kind, paint, visor_colour):
    kit.reset()
    big = {"scout": 0.0, "guardian": 0.5, "titan": 1.0}[kind]
    w = 1.0 + 0.35 * big  # widths grow with weight class
    hip_z = 0.98 - 0.1 * big
    shoulder_z = 1.58 - 0.06 * big
    sx = 0.3 * w
    rig = Rig(hip_z=hip_z, knee_z=0.54 - 0.06 * big, ankle_z=0.12, hip_x=0.13 * w,
              spine_z=hip_z + 0.12, chest_z=hip_z + 0.3, neck_z=shoulder_z + 0.08 - 0.08 * big,
              shoulder=(sx, 0.0, shoulder_z), elbow_l=(sx + 0.02, -0.04, shoulder_z - 0.28),
              wrist_l=(sx - 0.03, -0.42, shoulder_z - 0.3), elbow_r=(-sx - 0.02, -0.04, shoulder_z - 0.28),
              wrist_r=(-sx + 0.03, -0.42, shoulder_z - 0.3))
    rig_ob = armature(name, rig)
    armour = kit.material("armour", paint, texture="armour", normal="armour_n", metallic=0.55,
                          roughness=0.45)
    frame = kit.material("frame", (0.16, 0.17, 0.19), texture="metal", normal="metal_n",
                         metallic=0.85, roughness=0.4)
    joint = kit.material("joint", (0.05, 0.05, 0.06), roughness=0.6, metallic=0.3)
    visor = kit.material("visor", tuple(c * 0.3 for c in visor_colour), roughness=0.2,
                         emissive=visor_colour)
    gunm = kit.material("gun", (0.11, 0.11, 0.12), texture="metal", metallic=0.8, roughness=0.35)
    accent = kit.material("accent", (1, 1, 1), texture="hazard", roughness=0.6)

    b = kit.Builder(name + "Body", uv_scale=1.5)
    # Legs: thighs, armoured shins, knee caps and wide feet.
    for side, s in (("L", 1), ("R", -1)):
        hip, knee, ankle = (Vector(rig["UpperLeg_" + side]), Vector(rig["LowerLeg_" + side]),
                            Vector(rig["Foot_" + side]))
        b.cylinder(0.08 * w, 0.14 * w, hip, joint, "UpperLeg_" + side, axis="x", segments=8)
        b.beam(hip, knee, 0.14 * w, 0.16 * w, frame, "UpperLeg_" + side)
        b.box((0.17 * w, 0.2 * w, (hip.z - knee.z) * 0.55), (hip.x, -0.01, (hip.z + knee.z) / 2 + 0.04),
              armour, "UpperLeg_" + side, bevel=0.03)
        b.cylinder(0.07 * w, 0.13 * w, knee, joint, "LowerLeg_" + side, axis="x", segments=8)
        b.box((0.19 * w, 0.23 * w, (knee.z - ankle.z) * 0.9), (knee.x, 0.0, (knee.z + ankle.z) / 2),
              armour, "LowerLeg_" + side, bevel=0.035)
        b.box((0.2 * w, 0.08, 0.14), (knee.x, -0.12 * w - 0.01, knee.z), armour, "LowerLeg_" + side,
              bevel=0.03)
        b.box((0.22 * w, 0.34 * w + 0.04, 0.1 + 0.04 * big), (ankle.x, -0.06, 0.06 + 0.02 * big),
              frame, "Foot_" + side, bevel=0.025)
        if kind == "scout":
            b.box((0.05, 0.12, 0.08), (ankle.x, 0.16, 0.06), frame, "Foot_" + side)
    # Pelvis and waist.
    b.box((0.4 * w, 0.26 * w, 0.18), (0, 0, hip_z), frame, "Hips", bevel=0.03)
    b.box((0.3 * w, 0.06, 0.2), (0, -0.15 * w, hip_z - 0.04), armour, "Hips", bevel=0.02)
    b.cylinder(0.12 * w, 0.16, (0, 0, hip_z + 0.13), joint, "Spine", segments=10)
    # Torso: the chest block, its plate, the back pack with vents.
    chest_c = (rig["Chest"][2] + shoulder_z) / 2 + 0.02
    chest_h = shoulder_z - rig["Chest"][2] + 0.22
    b.box((0.52 * w, 0.32 * w, chest_h), (0, 0, chest_c), armour, "Chest", bevel=0.05)
    b.box((0.42 * w, 0.06, chest_h * 0.55), (0, -0.17 * w, chest_c + 0.03), armour, "Chest",
          bevel=0.025)
    b.box((0.3 * w, 0.03, 0.05), (0, -0.2 * w, chest_c - chest_h * 0.3), accent, "Chest")
    b.box((0.4 * w, 0.18, chest_h * 0.8), (0, 0.22 * w, chest_c), frame, "Chest", bevel=0.03)
    for x in (-0.1 * w, 0.1 * w):
        b.cylinder(0.05, 0.28, (x, 0.33 * w, chest_c + 0.02), armour, "Chest", segments=8)
    # The back is what the third-person camera sees most: a painted plate and lit vents.
    back = 0.22 * w + 0.09
    b.box((0.3 * w, 0.04, chest_h * 0.4), (0, back + 0.02, chest_c + chest_h * 0.22), armour, "Chest",
          bevel=0.015)
    b.box((0.26 * w, 0.02, 0.04), (0, back + 0.045, chest_c + chest_h * 0.05), accent, "Chest")
    for x in (-0.1 * w, 0.1 * w):
        b.box((0.05, 0.02, chest_h * 0.3), (x, back + 0.005, chest_c - chest_h * 0.2), visor, "Chest")
        b.cylinder(0.035, 0.02, (x, 0.33 * w, chest_c + 0.17), visor, "Chest", segments=8)
    # Head.
    nz = rig["Head"][2]
    if kind == "scout":
        b.box((0.24, 0.26, 0.22), (0, -0.01, nz + 0.13), armour, "Head", bevel=0.05)
        b.box((0.21, 0.05, 0.06), (0, -0.135, nz + 0.15), visor, "Head")
        b.cylinder(0.012, 0.3, (0.08, 0.06, nz + 0.36), frame, "Head", segments=5)
        b.sphere(0.02, (0.08, 0.06, nz + 0.51), visor, "Head", segments=6, rings=4)
        b.box((0.05, 0.14, 0.1), (0.13, 0.0, nz + 0.12), frame, "Head")
        b.box((0.05, 0.14, 0.1), (-0.13, 0.0, nz + 0.12), frame, "Head")
    elif kind == "guardian":
        b.box((0.3, 0.3, 0.26), (0, -0.01, nz + 0.14), armour, "Head", bevel=0.06)
        b.box((0.26, 0.04, 0.05), (0, -0.16, nz + 0.17), visor, "Head")
        b.box((0.05, 0.04, 0.12), (0, -0.16, nz + 0.1), visor, "Head")
        b.box((0.06, 0.2, 0.06), (0, 0.0, nz + 0.29), frame, "Head", bevel=0.02)
    else:
        b.box((0.34, 0.3, 0.2), (0, -0.06, nz + 0.1), armour, "Head", bevel=0.05)
        b.box((0.3, 0.04, 0.04), (0, -0.215, nz + 0.11), visor, "Head")
        b.box((0.7 * w, 0.14, 0.1), (0, 0.05, nz + 0.02), armour, "Chest", bevel=0.03)
    # Arms: shoulder armour, upper arms, gun forearms.
    for side, s in (("L", 1), ("R", -1)):
        sh, el, wr = (Vector(rig["UpperArm_" + side]), Vector(rig["LowerArm_" + side]),
                      Vector(rig["Hand_" + side]))
        pad = (0.22 + 0.1 * big) * w
        if kind == "guardian":
            b.sphere(pad * 0.7, sh + Vector((0.04 * s, 0, 0.04)), armour, "UpperArm_" + side,
                     segments=10, rings=6, scale=(1, 1.1, 0.8))
        else:
            b.box((pad, pad * 1.2, 0.16 + 0.1 * big), sh + Vector((0.03 * s, 0, 0.05)), armour,
                  "UpperArm_" + side, bevel=0.04)
        b.beam(sh, el, 0.12 * w, 0.12 * w, frame, "UpperArm_" + side)
        b.cylinder(0.07 * w, 0.14 * w, el, joint, "LowerArm_" + side, axis="x", segments=8)
        b.beam(el, wr, 0.14 * w, 0.15 * w, armour, "LowerArm_" + side, pad=0.04)
        fwd = (wr - el).normalized()
        tip = wr + fwd * 0.05
        if kind == "scout":
            # Twin light guns, one on each forearm.
            b.box((0.08, 0.3, 0.09), tip + Vector((0, -0.1, -0.07)), gunm, "Hand_" + side, bevel=0.01)
            b.cylinder(0.022, 0.3, tip + Vector((0, -0.38, -0.06)), gunm, "Hand_" + side, axis="y",
                       segments=6)
        elif kind == "guardian":
            if side == "R":
                b.box((0.12, 0.55, 0.15), tip + Vector((0, -0.18, -0.05)), gunm, "Hand_R", bevel=0.015)
                b.cylinder(0.035, 0.35, tip + Vector((0, -0.6, -0.03)), gunm, "Hand_R", axis="y",
                           segments=8)
                b.box((0.03, 0.14, 0.04), tip + Vector((0, -0.15, 0.05)), visor, "Hand_R")
            else:
                b.box((0.05, 0.5, 0.55), tip + Vector((0.1, -0.1, 0.0)), armour, "Hand_L", bevel=0.02)
                b.box((0.02, 0.3, 0.04), tip + Vector((0.13, -0.1, 0.12)), accent, "Hand_L")
        else:
            if side == "R":
                b.box((0.22, 0.6, 0.24), tip + Vector((0, -0.2, -0.04)), gunm, "Hand_R", bevel=0.02)
                b.cylinder(0.075, 0.55, tip + Vector((0, -0.72, -0.03)), gunm, "Hand_R", axis="y",
                           segments=10)
                b.cylinder(0.09, 0.08, tip + Vector((0, -1.0, -0.03)), frame, "Hand_R", axis="y",
                           segments=10)
            else:
                b.cylinder(0.1, 0.35, tip + Vector((0, -0.1, -0.04)), gunm, "Hand_L", axis="y",
                           segments=10)
                for i in range(3):
                    a = i * 2 * math.pi / 3
                    off = Vector((math.cos(a) * 0.05, -0.45, math.sin(a) * 0.05 - 0.04))
                    b.cylinder(0.022, 0.45, tip + off, gunm, "Hand_L", axis="y", segments=6)
    if kind == "titan":
        # A missile pod on the right shoulder.
        pod = Vector(rig["UpperArm_R"]) + Vector((0.05, 0.05, 0.3))
        b.box((0.3, 0.4, 0.24), pod, armour, "Chest", bevel=0.03)
        for i in range(3):
            for j in range(2):
                b.cylinder(0.035, 0.02, pod + Vector((-0.09 + 0.09 * i, -0.2, -0.05 + 0.1 * j)),
                           visor, "Chest", axis="y", segments=6)
    if kind == "scout":
        # Thrusters on the back, a light machine.
        for x in (-0.12, 0.12):
            b.cylinder(0.06, 0.25, (x, 0.36, chest_c - 0.1), frame, "Chest", segments=8, radius2=0.04)
            b.cylinder(0.045, 0.02, (x, 0.36, chest_c - 0.23), visor, "Chest", segments=8)
    body = b.make(rig_ob)
    return rig_ob, rig, body


CHARACTERS = {
    "robot_scout": dict(kind="robot", args=("scout", (0.33, 0.4, 0.48), (0.2, 0.9, 1.0)),
                        graph="player_character"),
    "robot_guardian": dict(kind="robot", args=("guardian", (0.35, 0.38, 0.25), (1.0, 0.6, 0.1)),
                           graph="player_character"),
    "robot_titan": dict(kind="robot", args=("titan", (0.3, 0.25, 0.25), (1.0, 0.15, 0.1)),
                        graph="player_character"),
    "soldier": dict(kind="soldier", args=((0.42, 0.48, 0.31), (0.3, 0.33, 0.22), "helmet", "rifle"),
                    graph="soldier"),
    "soldier_sniper": dict(kind="soldier", args=((0.35, 0.37, 0.4), (0.25, 0.27, 0.3), "cap", "sniper"),
                           graph="soldier"),
    "companion": dict(kind="soldier", args=((0.25, 0.37, 0.56), (0.18, 0.26, 0.42), "helmet", "rifle"),
                      graph="soldier"),
}

NODE_NAMES = {"robot_scout": "Scout", "robot_guardian": "Guardian", "robot_titan": "Titan",
              "soldier": "Soldier", "soldier_sniper": "Sniper", "companion": "Companion"}


def make(name, out_dir):
    spec = CHARACTERS[name]
    node = NODE_NAMES[name]
    if spec["kind"] == "robot":
        rig_ob, rig, body = build_robot(node, *spec["args"])
        armed = False
    else:
        rig_ob, rig, body = build_soldier(node, *spec["args"])
        armed = True
    key_clips(rig_ob, rig, graph_lengths(spec["graph"]), armed)
    kit.export(os.path.join(out_dir, name + ".glb"), animations=True)
