#!/usr/bin/env python3
"""Writes the game's scenes and the scene list: the stunt-drive level scenes
(assets/scenes/Level1..3.json) with the car template, the splash, the one-scene menu "Mainmenu"
and the "UpGradeLevel" screen (tools/menu_scenes.py), and assets/scenes/scene_list.json.

The courses are laid out here as data (road pieces, ramps, gates) so that they stay easy to
tune; the shared in-race objects (HUD, menus, sounds, wallet) come from
assets/scenes/parts/stunt_hud.json. Run it after changing either:  tools/make_levels.py
"""
import json
import math
import os

import assets_dir
import menu_scenes


# Colours of the course, r g b in 0..1.
ASPHALT = ([0.30, 0.30, 0.33], [0.37, 0.37, 0.40])
RAMP = [0.95, 0.55, 0.12]
START = [0.20, 0.45, 0.85]
FINISH = [0.90, 0.15, 0.15]
GRASS = [0.33, 0.58, 0.28]
GATE = [1.0, 0.85, 0.10]


def look(color=None, mesh=None, visible=True, material=None, **extra):
    """A renderer: `color` for the object's colliders, or a built-in `mesh` sized by the scale;
    `material` patterns its surface (asphalt, ramp, checker, grass, stripes, glow...)."""
    fields = {"visible": visible}
    if color is not None:
        fields["color"] = list(color)
    if mesh:
        fields["mesh"] = mesh
    if material:
        fields["material"] = material
    fields.update(extra)
    return {"type": "Renderer", "fields": fields}


def box(name, pos, size, rot=(0, 0, 0), trigger=False, tag=None, active=True, color=None, visible=True,
        material=None):
    o = {"name": name, "position": list(pos), "rotation": list(rot),
         "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": trigger}}]}
    if color is not None or not visible:
        o["components"].append(look(color, visible=visible, material=material))
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    return o


def car_template():
    wheels = []
    tyres = []
    spots = [("WheelFL", -0.85, 1.3), ("WheelFR", 0.85, 1.3), ("WheelRL", -0.85, -1.3), ("WheelRR", 0.85, -1.3)]
    for name, x, z in spots:
        wheels.append({"name": name, "position": [x, 0.35, z], "components": [
            {"type": "WheelCollider", "fields": {"radius": 0.36, "suspensionDistance": 0.3,
                                                 "suspensionSpring": 35000, "suspensionDamper": 4500,
                                                 "forwardFriction": 1.2, "sidewaysFriction": 1.6}}]})
        tyres.append({"name": "Tyre" + name[5:], "position": [x, 0.05, z]})
    return {
        "name": "Car", "tag": "Player",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 1000, "drag": 0.05, "angularDrag": 0.5, "continuous": True}},
            {"type": "BoxCollider", "fields": {"center": [0, 0.3, 0], "size": [1.8, 0.6, 4.0]}},
            {"type": "Car", "fields": {
                "maxTorque": 1200, "brakeForce": 3000, "centerOfMass": "Car/COM", "fire": "Car/Exhaust",
                "wheelColliders": ["Car/Wheels/WheelFL", "Car/Wheels/WheelFR", "Car/Wheels/WheelRL", "Car/Wheels/WheelRR"],
                "tireMeshes": ["Car/Tyres/TyreFL", "Car/Tyres/TyreFR", "Car/Tyres/TyreRL", "Car/Tyres/TyreRR"],
                "accelerate": 1, "speedLimit": 20, "start": 28, "End": 8,
                "steerCurve": [[0, 0, 0, 0.04], [25, 1, 0.04, 0]], "speedBoostChange": 0.1}},
            {"type": "CarRayControl", "fields": {"Playeranimator": "Car/Model", "hitParticlePrefab": "HitSparks"}},
            {"type": "CarTweek", "fields": {"limit": 12}},
            # Drawn by its model below, not as its collider box; a soft shadow under it.
            look(visible=False, shadow=3.4),
            # The model wears the vehicle last shown in the player garage.
            {"type": "VehicleSkin", "fields": {"slot": "stunt", "model": "Car/Model"}},
        ],
        "children": [
            {"name": "COM", "position": [0, -0.25, 0.1]},
            # The body (tools/make_vehicles.py), standing on the road where the wheels touch it.
            {"name": "Model", "position": [0, -0.24, 0], "components": [
                {"type": "Animator"},
                {"type": "Renderer", "fields": {"mainTexture": "car_red", "mesh": "player0"}}]},
            # The nitrous flame out of the back while the boost runs.
            {"name": "Exhaust", "position": [0, 0.3, -2.15], "components": [
                {"type": "ParticleSystem", "fields": {"emissionEnabled": False, "color": [0.35, 0.65, 1.0], "size": 0.75,
                                                      "style": "flame", "count": 18, "lifetime": 0.3,
                                                      "direction": [0, 0.2, -2.2], "spread": 0.15}}]},
            {"name": "Wheels", "children": wheels},
            {"name": "Tyres", "children": tyres},
            {"name": "AntiRoll", "components": [
                {"type": "AntiRollWheels", "fields": {"WheelL": "Car/Wheels/WheelFL", "WheelR": "Car/Wheels/WheelFR", "AntiRoll": 6000}},
                {"type": "AntiRollWheels", "fields": {"WheelL": "Car/Wheels/WheelRL", "WheelR": "Car/Wheels/WheelRR", "AntiRoll": 6000}}]},
            # Roof sensor: a stunt block inside it means the car is on its roof or rammed into a block.
            {"name": "StartPointSensor", "position": [0, 0.95, 0], "components": [
                {"type": "BoxCollider", "fields": {"size": [1.2, 0.3, 2.6], "isTrigger": True}},
                {"type": "Startpoint"}]},
            {"name": "WheelsOnGround", "components": [{"type": "IsWheelsOnGround", "fields": {
                "colliders": ["Car/Wheels/WheelFL", "Car/Wheels/WheelFR", "Car/Wheels/WheelRL", "Car/Wheels/WheelRR"],
                "Skidmarks": "Car/WheelsOnGround/Skidmarks"}}],
             "children": [{"name": "Skidmarks", "components": [
                 {"type": "ParticleSystem", "fields": {"color": [0.55, 0.5, 0.45], "size": 0.35, "style": "smoke"}}]}]},
            {"name": "WingL", "position": [-0.9, 0.5, -1.5], "components": [{"type": "wingControl", "fields": {
                "targetRotationAngle": [0, 0, 30], "originalRotationAngle": [0, 0, 0], "liftSpeed": 2}}],
             "children": [{"name": "Blade", "position": [-0.45, 0, 0], "scale": [0.9, 0.06, 0.6],
                           "components": [look([0.85, 0.85, 0.88], "Cube", material="stripes")]}]},
            {"name": "WingR", "position": [0.9, 0.5, -1.5], "components": [{"type": "wingControl", "fields": {
                "targetRotationAngle": [0, 0, -30], "originalRotationAngle": [0, 0, 0], "liftSpeed": 2}}],
             "children": [{"name": "Blade", "position": [0.45, 0, 0], "scale": [0.9, 0.06, 0.6],
                           "components": [look([0.85, 0.85, 0.88], "Cube", material="stripes")]}]},
        ],
    }


class Course:
    """A road built piece by piece from the start, heading along +Z and turning as told."""

    WIDTH = 10.0

    def __init__(self):
        self.objects = []
        self.x, self.y, self.z, self.heading = 0.0, 0.0, 0.0, 0.0
        self.checkpoints = []  # (x, y, z, heading)
        self.route = []  # points along the middle of the road, for the autopilot
        self.n = 0
        self.pieces = 0

    def _ahead(self, d):
        h = math.radians(self.heading)
        return self.x + math.sin(h) * d, self.z + math.cos(h) * d

    def start(self, length=16):
        cx, cz = self._ahead(length / 2 - 4)
        self.objects.append(box("StartingLocation", (cx, self.y - 0.5, cz), (self.WIDTH + 2, 1, length), (0, self.heading, 0),
                                color=START))
        self.checkpoints.append((self.x, self.y + 0.8, self.z, self.heading))
        # The car starts standing on its wheels (it rests at 0.24 above the road). The stuck-car
        # rescue puts the car here and keeps doing so until all four wheels touch: from higher up
        # it would hang in the air, its fall speed building up, and slam down seconds later.
        self.start_pose = (self.x, self.y + 0.3, self.z, self.heading)
        self.x, self.z = self._ahead(length - 4)

    def road(self, length, climb=0.0, bank=0.0):
        """Straight piece; `climb` metres up over its length (a ramp), `bank` degrees of roll (the
        whole box rolled: its edges stand proud of flat neighbours; see banked())."""
        pitch = -math.degrees(math.atan2(climb, length))
        real = math.hypot(length, climb)
        steps = max(1, int(length // 5))
        for k in range(1, steps + 1):
            px, pz = self._ahead(length * k / steps)
            self.route.append((px, self.y + climb * k / steps, pz))
        cx, cz = self._ahead(length / 2)
        cy = self.y + climb / 2 - 0.5 * math.cos(math.radians(pitch))
        self.pieces += 1
        ramp = climb > 0
        color = RAMP if ramp else ASPHALT[self.pieces % 2]
        self.objects.append(box("Container", (cx, cy, cz), (self.WIDTH, 1, real + 0.2), (pitch, self.heading, bank),
                                color=color, material="ramp" if ramp else "asphalt"))
        self.x, self.z = self._ahead(length)
        self.y += climb

    def banked(self, length, bank, ease=8.0):
        """Straight piece rolled `bank` degrees in the middle, twisting smoothly in and out over
        `ease` metres at each end, so that it meets the flat road before and after it without a
        ledge (a rolled box would stand 10/2 × sin(bank) proud of its neighbours at the joins)."""
        n = max(2, int(round(length)))
        hw = self.WIDTH / 2
        verts, tris = [], []
        for k in range(n + 1):
            d = length * k / n
            s = min(1.0, d / ease, (length - d) / ease)
            roll = math.radians(bank * s * s * (3 - 2 * s))
            z = d - length / 2
            # Cross-section: top left, top right, bottom right, bottom left; 1 m thick.
            for x, down in ((-hw, 0.0), (hw, 0.0), (hw, -1.0), (-hw, -1.0)):
                verts.append([round(x * math.cos(roll) - down * math.sin(roll), 4),
                              round(x * math.sin(roll) + down * math.cos(roll), 4), round(z, 4)])
        for k in range(n):
            a, b = 4 * k, 4 * (k + 1)
            for i in range(4):
                j = (i + 1) % 4
                tris += [a + i, b + i, b + j, a + i, b + j, a + j]
        last = 4 * n
        tris += [0, 2, 1, 0, 3, 2, last, last + 1, last + 2, last, last + 2, last + 3]
        for k in range(1, max(1, int(length // 5)) + 1):
            px, pz = self._ahead(length * k / max(1, int(length // 5)))
            self.route.append((px, self.y, pz))
        cx, cz = self._ahead(length / 2)
        self.objects.append({"name": "Container", "position": [cx, self.y, cz], "rotation": [0, self.heading, 0],
                             "components": [{"type": "MeshCollider", "fields": {"vertices": verts, "triangles": tris}},
                                            look([0.42, 0.36, 0.55], material="asphalt")]})
        self.x, self.z = self._ahead(length)

    def gap(self, length, drop=0.0):
        px, pz = self._ahead(length)
        self.route.append((px, self.y - drop, pz))
        self.x, self.z = self._ahead(length)
        self.y -= drop

    def turn(self, degrees, radius=30.0, pieces=6):
        step = degrees / pieces
        arc = math.radians(abs(step)) * radius
        for _ in range(pieces):
            self.heading += step / 2
            self.road(arc + 0.6)
            self.x, self.z = self._ahead(-0.6)
            self.heading += step / 2

    def checkpoint(self):
        self.n += 1
        cx, cz = self._ahead(0)
        name = "CheckPoint%d" % self.n
        gate = box(name, (cx, self.y + 2, cz), (self.WIDTH + 4, 4, 1), (0, self.heading, 0), trigger=True)
        # Posts at both ends of the gate and a beam over the road, drawn only: the gate itself is
        # an invisible sensor. The beam lights up once the gate has counted.
        gate["children"] = [{"name": "Post", "position": [side * (self.WIDTH / 2 + 1.5), 0, 0], "scale": [0.5, 4, 0.5],
                             "components": [look(GATE, "Cube", material="stripes")]} for side in (-1, 1)]
        gate["children"] += [
            {"name": "Beam", "position": [0, 2.2, 0], "scale": [self.WIDTH + 3.5, 0.5, 0.4],
             "components": [look([0.25, 0.25, 0.3], "Cube")]},
            {"name": "Sparks", "position": [0, 2.2, 0], "components": [
                {"type": "ParticleSystem", "fields": {"playOnAwake": False, "loop": False, "style": "sparkle",
                                                      "color": [0.5, 1.0, 0.6], "size": 0.9, "count": 40,
                                                      "lifetime": 1.0, "spread": 6.0, "direction": [0, 0, 0]}}]}]
        path = "Course/" + name
        gate["components"].append({"type": "GateLight", "fields": {
            "lights": [path + "/Beam"], "burst": path + "/Sparks"}})
        self.objects.append(gate)
        self.checkpoints.append((cx, self.y + 0.8, cz, self.heading))

    def finish(self):
        cx, cz = self._ahead(2)
        # A banner across the road at body height: the car runs into it.
        finish = box("LevelFinish", (cx, self.y + 1.0, cz), (self.WIDTH + 2, 2, 1), (0, self.heading, 0),
                     color=[1, 1, 1], material="checker")
        # The confetti over the line when the car is through.
        finish["children"] = [{"name": "Celebration", "position": [0, 4, 4], "components": [
            {"type": "ParticleSystem", "fields": {"playOnAwake": False, "loop": False, "style": "confetti",
                                                  "size": 0.35, "count": 160, "lifetime": 2.6, "spread": 9.0,
                                                  "direction": [0, 1.5, 0]}}]}]
        self.objects.append(finish)
        for d in (2, 6):
            px, pz = self._ahead(d)
            self.route.append((px, self.y, pz))
        cx, cz = self._ahead(6)
        self.objects.append(box("Container", (cx, self.y - 0.5, cz), (self.WIDTH, 1, 12), (0, self.heading, 0),
                                color=START, material="asphalt"))

    def bounds(self):
        xs = [o["position"][0] for o in self.objects]
        zs = [o["position"][2] for o in self.objects]
        ys = [o["position"][1] for o in self.objects]
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        sx, sz = max(xs) - min(xs) + 120, max(zs) - min(zs) + 120
        floor = min(ys) - 12
        top = max(ys) + 20
        # Crash volumes: a floor under the whole course and walls around it, well clear of the
        # road, so that a car that flies or falls off always lands in one.
        self.objects.append(box("Bounds", (cx, floor, cz), (sx, 2, sz), color=GRASS, material="grass"))
        h = top - floor
        mid = (top + floor) / 2
        for name, pos, size in (("BoundsNorth", (cx, mid, cz + sz / 2), (sx, h, 2)),
                                ("BoundsSouth", (cx, mid, cz - sz / 2), (sx, h, 2)),
                                ("BoundsEast", (cx + sx / 2, mid, cz), (2, h, sz)),
                                ("BoundsWest", (cx - sx / 2, mid, cz), (2, h, sz))):
            self.objects.append(box(name, pos, size, visible=False))  # the sky shows through


def level_objects(course, camera):
    cps = []
    for k, (x, y, z, h) in enumerate(course.checkpoints):
        cps.append({"name": "CP%d" % k, "position": [round(x, 3), round(y, 3), round(z, 3)], "rotation": [0, round(h, 3), 0]})
    sx, sy, sz, sh = course.start_pose
    objs = [
        {"name": "Course", "children": course.objects},
        {"name": "CheckPoints", "children": cps},
        {"name": "GameController", "components": [{"type": "GameController", "fields": {
            "checkPoints": ["CheckPoints/CP%d" % k for k in range(len(cps))]}}]},
        # Markers along the road that the demo's autopilot steers by; the game itself ignores them.
        {"name": "Route", "children": [{"name": "P%d" % k, "position": [round(x, 3), round(y, 3), round(z, 3)]}
                                       for k, (x, y, z) in enumerate(course.route)]},
        {"name": "StartPose", "tag": "StartPoint", "position": [sx, sy, sz], "rotation": [0, sh, 0]},
        {"template": "StuntCar", "name": "Car", "position": [sx, sy, sz], "rotation": [0, sh, 0]},
        camera,
        driver_input(),
        speedometer(),
        # Flashes, shakes, speed lines and the finish's confetti: they only draw.
        {"name": "Feedback", "components": [{"type": "DriveFeedback", "fields": {
            "view": "Main Camera", "celebration": "Course/LevelFinish/Celebration"}}]},
    ]
    return objs


def rect(anchor, lo, hi, anchor_max=None, pivot=None):
    """A widget's place: anchored at `anchor` of its parent (0..1, bottom left 0,0), corners
    `lo` and `hi` pixels from there at the 1280x720 reference screen."""
    a = list(anchor) + [0]
    b = list(anchor_max if anchor_max else anchor) + [0]
    r = {"type": "RectTransform", "fields": {"anchorMin": a, "anchorMax": b,
                                             "offsetMin": list(lo) + [0], "offsetMax": list(hi) + [0]}}
    if pivot:
        r["fields"]["pivot"] = list(pivot) + [0]
    return r


def pad(color, alpha=0.55):
    return {"type": "Image", "fields": {"color": color, "alpha": alpha}}


def label(text, size=30, color=(1, 1, 1)):
    return {"type": "Text", "fields": {"text": text, "fontSize": size, "color": list(color)}}


def driver_input():
    # Name, place, caption: steering on the left thumb, pedals and nitrous on the right.
    # The stunt car drives itself forward: the pedals ("Forward", "backWard", "Brake") would be
    # dead buttons here, so they are kept out of the layout (switched off), the input still
    # answering their names.
    widgets = [("Right", (0, 0), (190, 30), (330, 170), ">", True),
               ("Left", (0, 0), (30, 30), (170, 170), "<", True),
               ("Forward", (1, 0), (-170, 190), (-30, 330), "GAS", False),
               ("backWard", (1, 0), (-170, 30), (-30, 170), "REV", False),
               ("Brake", (1, 0), (-330, 30), (-190, 170), "BRAKE", False),
               ("Booster", (1, 0), (-230, 30), (-30, 230), "NITRO", True),
               ("Wings", (0, 0), (30, 190), (170, 270), "WINGS", True),
               ("Exit", (0, 1), (30, -220), (170, -170), "EXIT", True)]
    return {"name": "DriverInput", "components": [{"type": "InputController", "fields": {
        "JoyStick_mode": "DriverInput/JoyStickMode", "Button_mode": "DriverInput/ButtonMode"}}],
        "children": [
            {"name": "JoyStickMode", "active": False, "children": [
                {"name": "JoyStick", "components": [rect((0, 0), (40, 40), (400, 200)), pad([0.1, 0.1, 0.12], 0.45),
                                                    {"type": "Joystick", "fields": {"range": 100}}]}]},
            {"name": "ButtonMode", "children": [
                dict({"name": w, "components": [rect(a, lo, hi), pad([0.1, 0.1, 0.12], 0.45), label(text, 30),
                                                {"type": "OnpointerDown"}]}, **({} if on else {"active": False}))
                for w, a, lo, hi, text, on in widgets]},
        ]}


def speedometer():
    return {"name": "Speedometer", "components": [{"type": "SpeedoMeter", "fields": {
        "needle": "Speedometer/Needle", "speedMutlipler": 3.6, "carGoingspeed": 0, "carRigidBody": "Car"}},
        rect((0.5, 0), (-120, 10), (120, 130)), pad([0.05, 0.05, 0.07], 0.5)],
        "children": [{"name": "Needle", "components": [rect((0.5, 0), (-4, 20), (4, 120), pivot=(0.5, 0)), pad([1, 0.3, 0.2], 0.95)]}]}


def camera(kind):
    cam = {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -9], "rotation": [15, 0, 0],
           "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}, {"type": "ViewEffects"}]}
    if kind == "PlayerCamera":
        cam["components"].append({"type": "PlayerCamera", "fields": {
            "targetTrans": "Car", "thisTransform": "Main Camera",
            "OffectTypes": [[0, 4, -9], [0, 8, -14], [0, 2.2, -6]],
            "camRotations": [[15, 0, 0], [25, 0, 0], [8, 0, 0]],
            "offset": [0, 4, -9], "camIndex": 0}})
    elif kind == "CameraFollow":
        cam["components"].append({"type": "CameraFollow", "fields": {"targetTrans": "Car", "rotateSpeed": 5}})
    else:
        cam["components"].append({"type": "Camerafallow", "fields": {"targer": "Car", "offset": [0, 6, -12]}})
    return cam


def level1():
    c = Course()
    c.start()
    c.road(40)
    c.checkpoint()
    c.road(20, climb=3)   # ramp
    c.gap(8, drop=0)      # jump
    c.road(30)
    c.checkpoint()
    c.road(40)
    c.checkpoint()
    c.road(20)
    c.finish()
    c.bounds()
    return c, camera("PlayerCamera"), {"speedLimit": 20}


def level2():
    c = Course()
    c.start()
    c.road(30)
    c.checkpoint()
    c.turn(60, radius=40)
    c.road(20)
    c.checkpoint()
    c.road(16, climb=3)
    c.gap(10, drop=1)
    c.road(30)
    c.checkpoint()
    c.turn(-60, radius=40)
    c.road(30)
    c.checkpoint()
    c.road(15)
    c.finish()
    c.bounds()
    return c, camera("CameraFollow"), {"speedLimit": 24}


def level3():
    c = Course()
    c.start()
    c.road(30)
    c.checkpoint()
    c.road(18, climb=4)
    c.gap(12, drop=1)
    c.road(25)
    c.checkpoint()
    c.turn(45, radius=45)
    c.banked(30, bank=8)  # banked straight
    c.checkpoint()
    c.road(16, climb=3)
    c.gap(12, drop=2)
    c.road(25)
    c.checkpoint()
    c.turn(-45, radius=45)
    c.road(30)
    c.checkpoint()
    c.road(15)
    c.finish()
    c.bounds()
    return c, camera("Camerafallow"), {"speedLimit": 26}


def hit_sparks():
    """The sparks of a crash, where the car hits something."""
    return {"name": "HitSparks", "components": [{"type": "ParticleSystem", "fields": {
        "playOnAwake": True, "loop": False, "style": "sparkle", "color": [1.0, 0.8, 0.35], "size": 0.6, "count": 24,
        "lifetime": 0.6, "spread": 2.5, "direction": [0, 0, 0]}}]}


def main():
    root = assets_dir.parse(__doc__)
    with open(os.path.join(root, "templates", "StuntCar.json"), "w") as f:
        json.dump(car_template(), f, indent=1)
        f.write("\n")
    with open(os.path.join(root, "templates", "HitSparks.json"), "w") as f:
        json.dump(hit_sparks(), f)
        f.write("\n")
    with open(os.path.join(root, "scenes", "parts", "stunt_hud.json")) as f:
        hud = json.load(f)["objects"]
    for name, make in (("Level1", level1), ("Level2", level2), ("Level3", level3)):
        course, cam, tuning = make()
        objs = level_objects(course, cam) + hud
        # Per-level car tuning: each level is faster than the one before.
        objs[5]["overrides"] = {"Car": tuning}
        scene = {"objects": objs}
        with open(os.path.join(root, "scenes", name + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
    menu_scenes.write(root)


if __name__ == "__main__":
    main()
