#!/usr/bin/env python3
"""Writes the templates of the droids, drones, robot guns and vehicles, and their wrecks,
into content/templates/, and a yard showing one of each (content/scenes/machines.json). Their looks
are the models in content/models/ (tools/blender/machines.py): each moving part is a node of
its file, drawn on the object its component turns (a wheel, a turret head, a gun mount); a
wreck draws the same parts askew in a burnt material.

    python3 tools/make_droid_templates.py [--check]

--check compares instead of writing and exits 1 when a file differs."""

import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "content" / "templates"

STEEL = "#5a6470"
DARK = "#2a2e34"
RUST = "#a0522d"
OLIVE = "#5b6b3a"
BURNT = "#1c1a18"
WRECK = "#4a423c"  # a wreck's parts before they burn out: scorched, the textures still showing


def mat(name, color, emission=None, extra=None):
    m = {"name": name, "colors": {"_Color": color, "_DamageColor": [1, 0.2, 0.1, 0]}}
    if emission:
        m["colors"]["_EmissionColor"] = emission
    if extra:
        m.setdefault("floats", {}).update(extra)
    return m


def part(name, mesh, size, pos, color, rot=None, emission=None, children=None, matname=None):
    o = {
        "name": name,
        "position": pos,
        "components": [
            {"type": "MeshRenderer", "mesh": mesh, "size": size,
             "materials": [mat(matname or name.lower(), color, emission)]}
        ],
    }
    if rot:
        o["rotation"] = rot
    if children:
        o["children"] = children
    return o


def model(name, file, node, pos=(0, 0, 0), size=(1, 1, 1), center=(0, 0, 0), rot=None,
          burnt=False, children=None):
    """One part of a machine's model, drawn at this object (its pivot)."""
    r = {"type": "MeshRenderer", "mesh": f"models/{file}.glb", "node": node, "size": list(size),
         "center": list(center)}
    if burnt:
        r["materials"] = [{"name": "burnt", "colors": {"_Color": WRECK}}]
    o = {"name": name, "position": list(pos), "components": [r]}
    if rot:
        o["rotation"] = list(rot)
    if children:
        o["children"] = children
    return o


def fire(name="Fire", pos=(0, 0.4, 0), rate=30, size=0.6, color=(1, 0.45, 0.1, 1), active=True):
    o = {
        "name": name,
        "position": list(pos),
        "components": [
            {"type": "ParticleSystem", "loop": True, "duration": 1, "start_lifetime": 0.8,
             "emission_rate": rate, "start_size": size, "start_speed": 1.5, "cone_angle": 20,
             "gravity_modifier": -0.2, "start_color": list(color)}
        ],
    }
    if not active:
        o["active"] = False
    return o


def smoke(name="Smoke", pos=(0, 1.0, 0), active=False, size=1.0):
    o = fire(name, pos, 20, size, (0.15, 0.15, 0.15, 0.8), active)
    o["components"][0]["start_lifetime"] = 2.0
    return o


def core():
    """The soldier health a droid reports its death through; the droid detaches it."""
    return {"name": "Core", "components": [
        {"type": "CharacterDamage", "hitPoints": 100, "initialHitPoints": 100, "removeBody": False}]}


def score():
    return {"name": "Score", "position": [0, 1.6, 0], "components": [
        {"type": "Canvas", "sort_order": -10},
        {"type": "EnemyTopScores", "EnemyTopScoresTextGO": "score_text"}]}


def activator(radius):
    return {"name": "Activator", "components": [
        {"type": "SphereCollider", "radius": radius, "is_trigger": True},
        {"type": "Rustborn.AIActivator"}]}


def droid_health(hp, wreck):
    return {"type": "DroidHealth", "maxHealth": hp, "health": hp, "debris": wreck,
            "score": "Score", "useMaterial": True}


def hover_droid():
    art = model("Shell", "droid_hover", "Body", size=(1.8, 1.4, 1.1), center=(0, 0.05, 0.05),
                children=[{"name": "Thruster", "position": [0, -0.48, 0], "children": [
                    fire("Jet", (0, -0.15, 0), 25, 0.12, (0.4, 0.7, 1, 1))]}])
    return {
        "name": "Hover Droid",
        "position": [0, 1.6, 0],
        "components": [
            {"type": "Rigidbody", "mass": 20, "use_gravity": False, "drag": 2, "angular_drag": 4,
             "freeze_rotation_x": True, "freeze_rotation_z": True},
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "Animator", "controller": "droid"},
            {"type": "Rustborn.AISight", "sight": "Head", "FOV": 140, "rangeMax": 22},
            {"type": "Rustborn.FreeMovementMotor", "walkingSpeed": 3, "walkingSnappyness": 4,
             "turningSmoothing": 4},
            {"type": "Rustborn.ProjectileWeapon", "weaponTransform": "Head/Gun",
             "projectile": "droid_projectile", "cooldown": 1.6, "rangeMax": 16, "fov": 50,
             "seek": False},
            droid_health(40, "droid_hover_wreck"),
        ],
        "children": [
            {"name": "Head", "position": [0, 0, 0], "children": [
                {"name": "Gun", "position": [0, -0.2, 0.6]}]},
            art,
            {"name": "Brain", "components": [
                {"type": "Rustborn.AI", "behaviourOnSpotted": "Brain",
                 "behaviourOnLostTrack": "Brain", "activator": "Activator"},
                {"type": "Rustborn.HoverAttackMoveController"},
                {"type": "Rustborn.ReturnMoveController"},
                {"type": "SphereCollider", "radius": 9, "is_trigger": True}]},
            activator(26),
            core(),
            score(),
        ],
    }


def wheel(name, x):
    # The motor spins it about its own x: the axle.
    return model(name, "droid_wheeled", name, (x, 0.28, 0), size=(0.25, 0.6, 0.6))


def wheeled_droid():
    return {
        "name": "Wheeled Droid",
        "components": [
            # Without gravity the motor holds it at its height: it cannot sink into the floor.
            {"type": "Rigidbody", "mass": 60, "drag": 1, "angular_drag": 4, "use_gravity": False,
             "freeze_rotation_x": True, "freeze_rotation_z": True},
            {"type": "BoxCollider", "size": [0.9, 0.9, 1.1], "center": [0, 0.55, 0]},
            {"type": "Animator", "controller": "droid"},
            {"type": "Rustborn.AISight", "sight": "Head", "FOV": 120, "rangeMax": 24},
            {"type": "Rustborn.WheelerMovementMotor", "walkingSpeed": 3.5,
             "walkingSnappyness": 6, "turningSmoothing": 5, "rightWheel": "Art/WheelR",
             "leftWheel": "Art/WheelL", "wheelMoveSpeed": 120, "wheelTurnSpeed": 1},
            {"type": "Rustborn.GatlingWeapon", "weaponTransform": "Head", "cooldown": 1.4,
             "rangeMax": 14, "fov": 50, "damagePerShot": 4, "shotsPerFire": 5,
             "shotInterval": 0.09, "seekMaxAngle": 60, "seekSpeed": 120},
            droid_health(60, "droid_wheeled_wreck"),
        ],
        "children": [
            {"name": "Art", "children": [
                model("Chassis", "droid_wheeled", "Chassis", size=(0.85, 1.05, 1.2),
                      center=(0, 0.52, 0)),
                wheel("WheelL", -0.5), wheel("WheelR", 0.5),
            ]},
            {"name": "Head", "position": [0, 1.0, 0.05], "children": [
                model("Dome", "droid_wheeled", "Head", size=(0.6, 0.5, 1.1), center=(0, 0, 0.25)),
                {"name": "BarrelL", "position": [-0.12, -0.05, 0.3],
                 "components": [{"type": "Rustborn.GunBarrel"}]},
                {"name": "BarrelR", "position": [0.12, -0.05, 0.3],
                 "components": [{"type": "Rustborn.GunBarrel"}]},
            ]},
            {"name": "Brain", "components": [
                {"type": "Rustborn.AI", "behaviourOnSpotted": "Brain",
                 "behaviourOnLostTrack": "Brain", "activator": "Activator"},
                {"type": "Rustborn.WheelerAttackMoveController", "targetDistanceMin": 7,
                 "targetDistanceMax": 10},
                {"type": "Rustborn.ReturnMoveController"},
                {"type": "SphereCollider", "radius": 10, "is_trigger": True}]},
            activator(28),
            core(),
            score(),
        ],
    }


def turret():
    return {
        "name": "Turret",
        "components": [
            {"type": "BoxCollider", "size": [1.0, 1.6, 1.0], "center": [0, 0.8, 0]},
            {"type": "Animator", "controller": "droid"},
            {"type": "Rustborn.AISight", "sight": "Head", "FOV": 360, "rangeMax": 22},
            {"type": "Rustborn.GatlingWeapon", "weaponTransform": "Head", "cooldown": 1.8,
             "rangeMax": 20, "fov": 30, "damagePerShot": 4, "shotsPerFire": 6,
             "shotInterval": 0.08, "seek": False},
            droid_health(80, "droid_turret_wreck"),
        ],
        "children": [
            {"name": "Art", "children": [
                model("Base", "droid_turret", "Base", size=(1.15, 1.32, 1.15), center=(0, 0.66, 0)),
            ]},
            {"name": "Head", "position": [0, 1.45, 0], "children": [
                model("Housing", "droid_turret", "Head", size=(1.1, 0.6, 1.5), center=(0, 0.05, 0.35)),
                {"name": "BarrelL", "position": [-0.18, 0, 0.45],
                 "components": [{"type": "Rustborn.GunBarrel"}]},
                {"name": "BarrelR", "position": [0.18, 0, 0.45],
                 "components": [{"type": "Rustborn.GunBarrel"}]},
            ]},
            {"name": "Brain", "components": [
                {"type": "Rustborn.AI", "behaviourOnSpotted": "Brain",
                 "behaviourOnLostTrack": "Brain", "activator": "Activator"},
                {"type": "Rustborn.StaticAttackController", "head": "Head", "rotationSpeed": 3},
                {"type": "Rustborn.StaticReturnController", "head": "Head", "rotationSpeed": 1},
                {"type": "SphereCollider", "radius": 18, "is_trigger": True}]},
            activator(30),
            core(),
            score(),
        ],
    }


def drone():
    # The root stands on its spawning point; the drone hangs above it and turns to the player.
    return {
        "name": "Drone",
        "components": [droid_health(30, "drone_wreck")],
        "children": [
            {"name": "Body", "position": [0, 3.2, 0],
             "components": [{"type": "SphereCollider", "radius": 0.45},
                            {"type": "look_at_player"}],
             "children": [
                 {"name": "Art", "children": [
                     model("Hull", "drone", "Body", size=(1.35, 0.45, 1.35), center=(0, 0, 0)),
                 ]},
                 {"name": "Gun", "position": [0, -0.15, 0.45], "active": False,
                  "components": [{"type": "robotShoot", "BulletPrefab": "drone_bullet"}]},
             ]},
            {"name": "Trigger", "components": [
                {"type": "GunCycle", "gun": "Body/Gun", "interval": 1.2, "range": 20}]},
            core(),
            {"name": "Score", "position": [0, 4.0, 0], "components": [
                {"type": "Canvas", "sort_order": -10},
                {"type": "EnemyTopScores", "EnemyTopScoresTextGO": "score_text"}]},
        ],
    }


def rider(name, x, z):
    """A soldier standing in the truck's bed: it keeps its place and fires from there."""
    return {"template": "soldier", "name": name, "position": [x, 1.4, z],
            "set": {".": {"NavMeshAgent": {"enabled": False}, "AI": {"standWatch": True}}}}


def truck():
    return {
        "name": "Armed Truck",
        "tag": "vehicle",
        "components": [
            {"type": "BoxCollider", "size": [2.2, 2.0, 4.4], "center": [0, 1.1, 0]},
            {"type": "EnemyVehicleHealth", "EnemyPlayer_NotTurret": True, "hitPoints": 260,
             "smoke_part": "Smoke", "destroyedObj": "vehicle_wreck"},
        ],
        "children": [
            {"name": "Art", "children": [
                model("Hull", "vehicle_truck", "Hull", size=(2.3, 1.9, 5.4), center=(0, 0.95, 0.25)),
            ]},
            {"name": "GunHead", "position": [0, 2.0, -0.9],
             "components": [{"type": "look_at_player"}],
             "children": [
                 model("Breech", "vehicle_truck", "Gun", size=(0.9, 0.5, 1.9), center=(0, 0, 0.5)),
                 {"name": "Gun", "position": [0, 0, 1.45], "active": False,
                  "components": [{"type": "robotShoot", "BulletPrefab": "drone_bullet"}]},
             ]},
            {"name": "Trigger", "components": [
                {"type": "GunCycle", "gun": "GunHead/Gun", "interval": 0.9, "range": 26}]},
            smoke("Smoke", (0, 2.2, 1.4), active=False, size=1.2),
            rider("Rider L", -0.55, -1.6), rider("Rider R", 0.55, -0.2),
        ],
    }


def wreck_of(name, parts, life_fire=True):
    return {
        "name": name,
        "components": [
            {"type": "Rigidbody", "mass": 30, "is_kinematic": True, "angular_drag": 1},
            {"type": "Rustborn.DroidDestroyer", "effect": "Fire", "burnEffects": ["Smoke"],
             "partsToDestroy": ["Fire"], "destructionSpeed": 0.5, "addTorque": True,
             "torqueScale": 40,
             "burnMaterial": {"name": "burnt", "colors": {"_Color": BURNT}}},
        ],
        "children": parts + [fire("Fire", (0, 0.3, 0), active=False),
                             smoke("Smoke", (0, 0.5, 0), active=False)],
    }


def hover_wreck():
    return wreck_of("Hover Droid Wreck", [
        {"name": "Head", "children": []},
        model("Shell", "droid_hover", "Body", rot=(25, 30, -35), size=(1.8, 1.4, 1.1), burnt=True),
        {"name": "Collider", "components": [{"type": "SphereCollider", "radius": 0.45}]},
    ])


def wheeled_wreck():
    return wreck_of("Wheeled Droid Wreck", [
        model("Chassis", "droid_wheeled", "Chassis", (0, -0.18, 0), rot=(0, 0, 8),
              size=(0.85, 1.05, 1.2), center=(0, 0.52, 0), burnt=True),
        model("WheelL", "droid_wheeled", "WheelL", (-0.5, 0.1, 0), rot=(0, 0, 20), size=(0.25, 0.6, 0.6),
              burnt=True),
        model("Dome", "droid_wheeled", "Head", (0.45, 0.22, -0.6), rot=(60, 130, 20),
              size=(0.6, 0.5, 1.1), center=(0, 0, 0.25), burnt=True),
        {"name": "Collider", "components": [
            {"type": "BoxCollider", "size": [0.9, 0.6, 1.1], "center": [0, 0.4, 0]}]},
    ])


def turret_wreck():
    w = wreck_of("Turret Wreck", [
        model("Base", "droid_turret", "Base", (0, -0.3, 0), rot=(0, 0, 6), size=(1.15, 1.32, 1.15),
              center=(0, 0.66, 0), burnt=True),
        model("Housing", "droid_turret", "Head", (0.6, 0.35, 0.3), rot=(20, 30, 70),
              size=(1.1, 0.6, 1.5), center=(0, 0.05, 0.35), burnt=True),
    ])
    w["components"][1]["addTorque"] = False
    return w


def drone_wreck():
    return wreck_of("Drone Wreck", [
        model("Hull", "drone", "Body", rot=(12, 20, -18), size=(1.35, 0.45, 1.35), burnt=True),
        {"name": "Collider", "components": [{"type": "SphereCollider", "radius": 0.35}]},
    ])


def vehicle_wreck():
    return {
        "name": "Truck Wreck",
        "components": [{"type": "BoxCollider", "size": [2.2, 1.4, 4.4], "center": [0, 0.7, 0]}],
        "children": [
            # Sunk on its burst tyres, the gun torn off its mount and thrown down beside it.
            model("Hull", "vehicle_truck", "Hull", (0, -0.3, 0), rot=(3, 0, 4), size=(2.3, 1.9, 5.4),
                  center=(0, 0.95, 0.25), burnt=True),
            model("Breech", "vehicle_truck", "Gun", (1.7, 0.25, -1.6), rot=(0, 70, 80),
                  size=(0.9, 0.5, 1.9), center=(0, 0, 0.5), burnt=True),
            {"name": "Blast", "components": [
                {"type": "ParticleSystem", "loop": False, "duration": 0.3, "start_lifetime": 1.2,
                 "emission_rate": 0, "burst": 80, "start_size": 1.2, "start_speed": 9,
                 "cone_angle": 180, "gravity_modifier": 0.3, "start_color": [1, 0.55, 0.15, 1]},
                {"type": "Light", "kind": 1, "color": [1, 0.6, 0.2, 1], "intensity": 5,
                 "range": 14, "fade": 1.0},
                {"type": "AudioSource", "clip": "explosion", "play_on_awake": True}]},
            fire("Fire", (0, 1.2, 0.6), 35, 0.9),
            smoke("Smoke", (0, 1.8, 0), active=True, size=1.6),
        ],
    }


def droid_projectile():
    return {
        "name": "Droid Projectile",
        "components": [
            {"type": "MeshRenderer", "mesh": "sphere", "size": [0.22, 0.22, 0.22],
             "materials": [mat("droid_projectile", "#ffd040", emission="#ffb020")]},
            {"type": "Rustborn.ProjectileTargetable", "speed": 9, "lifeTime": 3, "radius": 0.35,
             "acceleration": 3, "seekPrecision": 1.3, "noise": 0.5,
             "explosionPrefab": "droid_projectile_blast", "particleEffect": "Trail",
             "ignoreLayers": [20]},
            {"type": "AudioSource", "clip": "explosion", "play_on_awake": False, "volume": 0.4},
        ],
        "children": [fire("Trail", (0, 0, -0.1), 40, 0.18, (1, 0.8, 0.3, 1))],
    }


def projectile_blast():
    return {
        "name": "Droid Projectile Blast",
        "components": [
            {"type": "ParticleSystem", "loop": False, "duration": 0.1, "start_lifetime": 0.5,
             "emission_rate": 0, "burst": 24, "start_size": 0.35, "start_speed": 4,
             "cone_angle": 180, "start_color": [1, 0.7, 0.25, 1], "stop_action": 2},
            {"type": "Light", "kind": 1, "color": [1, 0.7, 0.3, 1], "intensity": 2,
             "range": 5, "fade": 0.4},
        ],
    }


def drone_bullet():
    return {
        "name": "Drone Bullet",
        "components": [
            {"type": "SphereCollider", "radius": 0.12, "is_trigger": True},
            {"type": "Rigidbody", "is_kinematic": True, "use_gravity": False},
            {"type": "MeshRenderer", "mesh": "capsule", "size": [0.1, 0.1, 0.45],
             "materials": [mat("drone_bullet", "#80ff60", emission="#60ff40")]},
            {"type": "DroneBullet", "speed": 14, "damage": 4, "objectPoolIndex": 0},
        ],
    }


def score_text():
    # Screen-space text placed each frame where its world point shows.
    return {"name": "Score Text", "components": [
        {"type": "RectTransform", "size_delta": [90, 40]},
        {"type": "Text", "text": "10", "font_size": 28, "color": [1, 0.85, 0.2, 1],
         "alignment": 4},
        {"type": "WorldAnchor"}]}


TEMPLATES = {
    "droid_hover": hover_droid,
    "droid_wheeled": wheeled_droid,
    "droid_turret": turret,
    "drone": drone,
    "vehicle_truck": truck,
    "droid_hover_wreck": hover_wreck,
    "droid_wheeled_wreck": wheeled_wreck,
    "droid_turret_wreck": turret_wreck,
    "drone_wreck": drone_wreck,
    "vehicle_wreck": vehicle_wreck,
    "droid_projectile": droid_projectile,
    "droid_projectile_blast": projectile_blast,
    "drone_bullet": drone_bullet,
    "score_text": score_text,
}


def machines_scene():
    """A yard with one of each kind, for looking at them: `zorvex --scene machines`."""
    def at(template, pos, yaw=0):
        return {"template": template, "position": pos, "rotation": [0, yaw, 0]}
    return {"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [80, 1, 80]},
            {"type": "MeshRenderer", "mesh": "box", "size": [80, 1, 80],
             "materials": [{"name": "sand", "colors": {"_Color": "#c8b48a"}}]}]},
        {"name": "Wall", "position": [0, 1.5, 22], "components": [
            {"type": "BoxCollider", "size": [40, 3, 1]},
            {"type": "MeshRenderer", "mesh": "box", "size": [40, 3, 1],
             "materials": [{"name": "wall", "colors": {"_Color": "#8a8478"}}]}]},
        # Stands where the player would: the machines wake and turn to him.
        {"name": "Player", "tag": "Player", "position": [0, 1, -14], "components": [
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "Rigidbody", "is_kinematic": True}]},
        at("droid_hover", [-4.5, 1.6, 3], 200),
        at("droid_wheeled", [-1.6, 0, 2], 170),
        at("droid_turret", [1.6, 0, 3], 180),
        at("drone", [4.2, -0.8, 4], 180),
        at("vehicle_truck", [-2, 0, 11], 150),
        at("droid_wheeled_wreck", [6, 0, 10], 40),
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.4, -5.5],
         "rotation": [9, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [
            {"type": "Light", "kind": 0, "intensity": 1.0}]},
    ]}


SCENES = {"machines": machines_scene}


def main():
    check = "--check" in sys.argv[1:]
    differ = []
    for name, build in TEMPLATES.items():
        text = json.dumps(build(), indent=2) + "\n"
        path = OUT / f"{name}.json"
        if check:
            if not path.exists() or path.read_text() != text:
                differ.append(path.name)
        else:
            path.write_text(text)
    for name, build in SCENES.items():
        text = json.dumps(build(), indent=2) + "\n"
        path = ROOT / "content" / "scenes" / f"{name}.json"
        if check:
            if not path.exists() or path.read_text() != text:
                differ.append(path.name)
        else:
            path.write_text(text)
    if differ:
        print("out of date: " + ", ".join(differ) + " (run tools/make_droid_templates.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
