#!/usr/bin/env python3
"""Writes the checkpoint race's data: the five kit vehicles (assets/templates/Car1..Car5.json),
the five race levels ("Level 1".."Level 5".json, templates loaded by the race manager), and the
scenes of the scene-based front end: "CarSelection", "LevelSelection" and "GamePlay".

Each vehicle is tuned from its stat bars in the stats garage (power: top speed, torque: engine
torque, grip: tyre grip, suspension: spring and damper). Each level is a road laid out as data
(straights, hills and bends), with checkpoints, coins, fire hazards and the finish line; the
road is one solid surface tagged "WorldBounds": a vehicle rides on it with its floor pan
touching it, so driving off the edge ends that contact, which is what the race manager answers
by destroying and respawning the vehicle.  Run it after changing it:  tools/make_race.py
"""
import json
import math
import os

import assets_dir
from race_menu_scenes import car_selection_scene, level_selection_scene

GRAVITY = 9.81

# name, power, suspension, grip, torque (the garage's bars), drive, mass, colour
VEHICLES = [
    ("Car1", 0.2, 0.25, 0.17, 0.22, "Front", 1100, [0.9, 0.2, 0.2]),
    ("Car2", 0.35, 0.44, 0.38, 0.33, "Rear", 1150, [0.2, 0.5, 0.9]),
    ("Car3", 0.55, 0.49, 0.41, 0.56, "All", 1200, [0.2, 0.8, 0.3]),
    ("Car4", 0.8, 0.78, 0.81, 0.6, "Rear", 1250, [0.95, 0.8, 0.1]),
    ("Car5", 0.95, 0.85, 0.87, 0.92, "All", 1300, [0.6, 0.2, 0.8]),
]
WHEEL_RADIUS = 0.35
# The floor pan is the bottom of the body box (the body's origin). The suspension is set so that
# the pan would sit this far into the road on the springs alone: it rests on the road with a
# small share of the weight, frictionless, and its contact with the road lasts while the vehicle
# is on it (a contact ends only once the two are 5 cm apart).
PAN_PRELOAD = 0.012


def r(v, n=4):
    return round(v, n)


def vehicle(name, power, suspension, grip, torque, drive, mass, colour):
    spring = 26000 + 30000 * suspension
    damper = 2600 + 3000 * suspension
    travel = 0.28 - 0.08 * suspension
    sag = mass * GRAVITY / (4 * spring)
    top = PAN_PRELOAD + travel - sag + WHEEL_RADIUS  # suspension top above the pan
    wheels, tyres = [], []
    for wname, x, z in (("WheelFL", -0.8, 1.35), ("WheelFR", 0.8, 1.35), ("WheelRL", -0.8, -1.35), ("WheelRR", 0.8, -1.35)):
        wheels.append({"name": wname, "position": [x, r(top), z], "components": [{"type": "WheelCollider", "fields": {
            "radius": WHEEL_RADIUS, "suspensionDistance": r(travel), "suspensionSpring": r(spring, 1),
            "suspensionDamper": r(damper, 1), "forwardFriction": r(1.1 + 0.6 * grip),
            "sidewaysFriction": r(1.2 + 0.9 * grip)}}]})
        # The kit moves these to the wheels' poses; the wheels themselves are drawn where they
        # turn and steer, so these stay hidden.
        tyres.append({"name": "Tyre" + wname[5:], "position": [x, WHEEL_RADIUS, z],
                      "components": [{"type": "Renderer", "fields": {"visible": False}}]})
    p = "%s/" % name
    return {
        "name": name,
        "components": [
            {"type": "Rigidbody", "fields": {"mass": mass, "drag": 0.02, "angularDrag": 0.3, "continuous": True}},
            {"type": "BoxCollider", "fields": {"center": [0, 0.35, 0], "size": [1.8, 0.7, 4.0], "friction": 0}},
            {"type": "KitCarController", "fields": {
                "wheels": [p + "Wheels/WheelFL", p + "Wheels/WheelFR", p + "Wheels/WheelRL", p + "Wheels/WheelRR"],
                "wheelMeshes": [p + "Tyres/TyreFL", p + "Tyres/TyreFR", p + "Tyres/TyreRL", p + "Tyres/TyreRR"],
                "centerOfMass": p + "COM", "drive": drive,
                "motorTorque": r(1400 + 3000 * torque, 1), "brakeTorque": r(2400 + 1200 * grip, 1),
                "topSpeed": r(18 + 20 * power, 2), "maxSteerAngle": 30, "highSpeedSteerAngle": r(7 + 5 * grip, 2),
                "steerSpeed": 150, "downforce": r(1.5 + 2 * grip, 2)}},
            {"type": "PlayerCollider"},
            # Drawn by its model, not as its collider box; a soft shadow under it.
            {"type": "Renderer", "fields": {"visible": False, "shadow": 3.4}},
            # The model wears the vehicle last shown in a garage that leads to the race.
            {"type": "VehicleSkin", "fields": {"slot": "race", "model": p + "Model"}},
        ],
        "children": [
            {"name": "COM", "position": [0, 0.25, 0.05]},
            # The stats garage's own look of this vehicle (tools/make_vehicles.py).
            {"name": "Model", "components": [{"type": "Renderer", "fields": {"mesh": "race" + name[3:]}}]},
            # The fire that starts on the vehicle when it drives into a fire hazard.
            {"name": "CarFire", "position": [0, 0.9, 0.6], "components": [
                {"type": "ParticleSystem", "fields": {"playOnAwake": False, "style": "flame", "color": [1.0, 0.55, 0.12],
                                                      "size": 1.3, "count": 30, "lifetime": 0.8, "spread": 0.9,
                                                      "direction": [0, 2.6, 0]}}]},
            {"name": "Wheels", "children": wheels},
            {"name": "Tyres", "children": tyres},
        ],
    }


class Road:
    """The middle line of a road, sampled every STEP metres from behind the start point (which
    is the world origin, heading along +Z)."""

    STEP = 2.0

    def __init__(self, width):
        self.width = width
        self.x, self.y, self.z, self.heading = 0.0, 0.0, -12.0, 0.0
        self.points = []  # (x, y, z, heading, width)
        self.s = 0.0
        self.add()
        self.straight(12)  # up to the start point
        self.start_s = self.s

    def add(self):
        self.points.append((self.x, self.y, self.z, self.heading, self.width))

    def forward(self, d):
        h = math.radians(self.heading)
        self.x += math.sin(h) * d
        self.z += math.cos(h) * d
        self.s += d

    def straight(self, length, climb=0.0):
        n = max(1, int(round(length / self.STEP)))
        y0 = self.y
        for k in range(1, n + 1):
            t = k / n
            self.forward(length / n)
            self.y = y0 + climb * t * t * (3 - 2 * t)  # eased in and out: no ledge at either end
            self.add()

    def hill(self, length, height):
        self.straight(length / 2, height)
        self.straight(length / 2, -height)

    def turn(self, degrees, radius):
        arc = math.radians(abs(degrees)) * radius
        n = max(2, int(round(arc / self.STEP)))
        for _ in range(n):
            self.heading += degrees / n / 2
            self.forward(arc / n)
            self.heading += degrees / n / 2
            self.add()

    def narrow(self, width):
        self.width = width

    def at(self, s):
        """Point (x, y, z, heading, width) at distance s along the road."""
        k = min(len(self.points) - 1, max(0, int(round(s / self.STEP))))
        return self.points[k]


def right_of(heading):
    h = math.radians(heading)
    return math.cos(h), -math.sin(h)


# A straight, flat stretch of road is one long quad (up to this long) rather than a quad every
# step: the same surface in far fewer triangles, so the floor pan touches two or three of them
# instead of half a dozen.
ROAD_QUAD_MAX = 20.0


def road_corners(road):
    """The road's points where its heading, slope or width changes (and every ROAD_QUAD_MAX
    metres along a straight), the first and last included."""
    pts = road.points
    kept = [pts[0]]
    for k in range(1, len(pts) - 1):
        (x0, y0, z0, h0, w0), (x1, y1, z1, h1, w1), (x2, y2, z2, h2, w2) = kept[-1], pts[k], pts[k + 1]
        d01 = math.hypot(x1 - x0, z1 - z0)
        d12 = math.hypot(x2 - x1, z2 - z1)
        same = (abs(h1 - h0) < 1e-9 and abs(h2 - h1) < 1e-9 and w0 == w1 == w2
                and abs((y1 - y0) / d01 - (y2 - y1) / d12) < 1e-9)
        if not same or d01 + d12 > ROAD_QUAD_MAX + 1e-6:
            kept.append(pts[k])
    kept.append(pts[-1])
    return kept


def road_mesh(road):
    verts, tris = [], []
    corners = road_corners(road)
    for (x, y, z, h, w) in corners:
        rx, rz = right_of(h)
        verts.append([r(x - rx * w / 2), r(y), r(z - rz * w / 2)])
        verts.append([r(x + rx * w / 2), r(y), r(z + rz * w / 2)])
    for k in range(len(corners) - 1):
        a, b = 2 * k, 2 * k + 2
        tris += [a, b, a + 1, a + 1, b, b + 1]
    return verts, tris


def road_look(number, road):
    """The road as it is drawn: its surface with pattern coordinates (across, along, half width)
    for the asphalt's kerbs and lane marks, and its sides down to the ground."""
    lines = ["# the road of race level %d, written by tools/make_race.py" % number, "c 1 1 1"]
    n = 0
    faces = []
    s = 0.0
    prev = None
    for (x, y, z, h, w) in road.points:
        if prev is not None:
            s += math.hypot(x - prev[0], z - prev[2])
        prev = (x, y, z)
        rx, rz = right_of(h)
        hw = w / 2
        for side in (-1, 1):
            lines.append("v %.3f %.3f %.3f %.3f %.3f %.3f" % (x + rx * hw * side, y, z + rz * hw * side, hw * side, s, hw))
        for side in (-1, 1):
            lines.append("v %.3f %.3f %.3f %.3f %.3f %.3f" % (x + rx * hw * side, y - 0.8, z + rz * hw * side, hw * side, s,
                                                               0))
    rows = len(road.points)
    for k in range(rows - 1):
        a, b = 4 * k, 4 * (k + 1)
        faces.append("f %d %d %d %d" % (a, b, b + 1, a + 1))      # the surface, facing up
        faces.append("f %d %d %d %d" % (a + 2, b + 2, b, a))      # left side
        faces.append("f %d %d %d %d" % (a + 1, b + 1, b + 3, a + 3))  # right side
    return "\n".join(lines + faces) + "\n"


def gate(name, pos, heading, width, watch, path):
    """What a checkpoint looks like: posts and a beam over the road, which light up once the
    vehicle has taken it (it watches the checkpoint's sensor, switched off when taken)."""
    half = width / 2 + 1.2
    kids = [{"name": "Post%d" % k, "position": [side * half, 2.5, 0], "scale": [0.5, 5, 0.5],
             "components": [{"type": "Renderer", "fields": {"mesh": "Cube", "material": "stripes",
                                                             "color": [1.0, 0.85, 0.1]}}]}
            for k, side in ((1, -1), (2, 1))]
    kids.append({"name": "Beam", "position": [0, 5.1, 0], "scale": [2 * half + 0.5, 0.6, 0.45],
                 "components": [{"type": "Renderer", "fields": {"mesh": "Cube", "color": [0.22, 0.22, 0.28]}}]})
    kids.append({"name": "Sparks", "position": [0, 5.1, 0], "components": [{"type": "ParticleSystem", "fields": {
        "playOnAwake": False, "loop": False, "style": "sparkle", "color": [0.5, 1.0, 0.6], "size": 1.0, "count": 40,
        "lifetime": 1.0, "spread": 7.0, "direction": [0, 0, 0]}}]})
    return {"name": name, "position": [r(v, 3) for v in pos], "rotation": [0, r(heading, 3), 0], "children": kids,
            "components": [{"type": "GateLight", "fields": {"gate": watch, "lights": [path + "/Beam"],
                                                           "burst": path + "/Sparks"}}]}


def trigger_box(name, pos, heading, size, centre, tag=None, extra=()):
    o = {"name": name, "position": [r(v, 3) for v in pos], "rotation": [0, r(heading, 3), 0],
         "components": [{"type": "BoxCollider", "fields": {"size": list(size), "center": list(centre), "isTrigger": True}}]
         + list(extra)}
    if tag:
        o["tag"] = tag
    return o


def level(number, road, checkpoints, coins, fires, finish_s):
    """checkpoints: distances; coins: (distance, lateral); fires: (distance, lateral)."""
    name = "Level %d" % number
    objs = []
    verts, tris = road_mesh(road)
    objs.append({"name": "Road", "tag": "WorldBounds", "components": [
        {"type": "MeshCollider", "fields": {"vertices": verts, "triangles": tris}},
        {"type": "Renderer", "fields": {"mesh": "race_road_%d" % number, "material": "asphalt"}}]})
    # The ground under the course, drawn only (a vehicle off the road is gone at once).
    xs = [p[0] for p in road.points]
    zs = [p[2] for p in road.points]
    objs.append({"name": "Ground", "position": [r((min(xs) + max(xs)) / 2), -0.9, r((min(zs) + max(zs)) / 2)],
                 "scale": [r(max(xs) - min(xs) + 400), 1, r(max(zs) - min(zs) + 400)],
                 "components": [{"type": "Renderer", "fields": {
                     "mesh": "Cube", "material": "sand" if number % 2 == 0 else "grass",
                     "color": [0.86, 0.74, 0.5] if number % 2 == 0 else [0.33, 0.56, 0.26]}}]})

    def place(s, lateral, up=0.0):
        x, y, z, h, w = road.at(road.start_s + s)
        rx, rz = right_of(h)
        return (x + rx * lateral, y + up, z + rz * lateral), h, w

    cps = []
    looks = []
    for k, s in enumerate(checkpoints, 1):
        p, h, w = place(s, 0)
        cps.append(trigger_box("CheckPoint%d" % k, p, h, (w + 4, 5, 1), (0, 2.5, 0)))
        watch = "%s/CheckPoints/CheckPoint%d" % (name, k)
        looks.append(gate("CheckPoint%dLook" % k, p, h, w, watch, "%s/Gates/CheckPoint%dLook" % (name, k)))
    objs.append({"name": "CheckPoints", "children": cps})
    # The gates' looks stand apart from their sensors, which are switched off when taken.
    objs.append({"name": "Gates", "children": looks})

    # The line the autopilot drives: the middle of the road, moving over to keep clear of fire.
    def lateral_at(s):
        best = 0.0
        for fs, fl in fires:
            d = abs(s - fs)
            if d < 22:
                w = road.at(road.start_s + fs)[4]
                t = 1.0 - max(0.0, d - 8) / 14
                side = -1 if fl > 0 else 1
                best = side * (w / 2 - 2.2) * t * t * (3 - 2 * t)
        return best

    coin_objs = []
    for k, (s, lat) in enumerate(coins, 1):
        p, h, _ = place(s, lateral_at(s) + lat, 1.0)
        # A spinning gold disc; the coin's own object keeps its sensor's size.
        coin_objs.append({"name": "coin timer %d" % k, "position": [r(v, 3) for v in p], "components": [
            {"type": "SphereCollider", "fields": {"radius": 1.1, "isTrigger": True}}],
            "children": [{"name": "Disc", "rotation": [0, r(h + 90, 3), 0], "scale": [0.18, 1.3, 1.3], "components": [
                {"type": "Renderer", "fields": {"mesh": "Cylinder", "material": "gold", "spin": 160}}]}]})
    objs.append({"name": "Coins", "children": coin_objs})

    fire_objs = []
    for k, (s, lat) in enumerate(fires, 1):
        p, h, _ = place(s, lat)
        fire = trigger_box("Fire%d" % k, p, h, (3, 2.5, 3), (0, 1.25, 0), extra=[
            {"type": "ParticleSystem", "fields": {"style": "flame", "color": [1.0, 0.5, 0.08], "size": 1.5, "count": 40,
                                                  "lifetime": 0.9, "spread": 1.3, "direction": [0, 3.4, 0]}}])
        # Scorched road under the flames, and their smoke.
        fire["children"] = [
            {"name": "Scorch", "position": [0, 0.02, 0], "scale": [3.4, 0.04, 3.4], "components": [
                {"type": "Renderer", "fields": {"mesh": "Cylinder", "color": [0.08, 0.06, 0.05]}}]},
            {"name": "Smoke", "position": [0, 3.0, 0], "components": [{"type": "ParticleSystem", "fields": {
                "style": "smoke", "color": [0.3, 0.3, 0.32], "size": 1.6, "count": 10, "lifetime": 2.2, "spread": 1.5,
                "direction": [0, 4.0, 0]}}]}]
        fire_objs.append(fire)
    objs.append({"name": "Hazards", "children": fire_objs})

    p, h, w = place(finish_s, 0)
    finish = trigger_box("FinishLine", p, h, (w + 4, 5, 1), (0, 2.5, 0), tag="FinishLine")
    # A checkered line on the road and a checkered banner over it, on two posts.
    half = w / 2 + 1.2
    finish["children"] = [
        {"name": "Line", "position": [0, 0.02, 0], "scale": [w, 0.04, 1.6], "components": [
            {"type": "Renderer", "fields": {"mesh": "Cube", "material": "checker"}}]},
        {"name": "Banner", "position": [0, 5.0, 0], "scale": [2 * half, 1.25, 0.3], "components": [
            {"type": "Renderer", "fields": {"mesh": "Cube", "material": "checker"}}]}] + [
        {"name": "Post%d" % k, "position": [side * half, 2.5, 0], "scale": [0.45, 5, 0.45], "components": [
            {"type": "Renderer", "fields": {"mesh": "Cube", "color": [0.9, 0.9, 0.92]}}]} for k, side in ((1, -1), (2, 1))]
    objs.append(finish)
    cp, _, _ = place(finish_s + 6, 0, 3.0)
    objs.append({"name": "Celebration", "position": [r(v, 3) for v in cp], "components": [{"type": "ParticleSystem",
        "fields": {"style": "confetti", "size": 0.35, "count": 160, "lifetime": 2.4, "spread": 10.0,
                   "direction": [0, 3.0, 0]}}]})

    route = []
    s = 0.0
    end = road.s - road.start_s - 4
    while s <= end:
        pt, _, _ = place(s, lateral_at(s), 0.3)
        route.append({"name": "P%d" % len(route), "position": [r(v, 3) for v in pt]})
        s += 4.0
    # Markers along the line the autopilot drives; the race itself ignores them.
    objs.append({"name": "Route", "children": route})
    return {"name": name, "components": [{"type": "Track", "fields": {"FireParticle": name + "/Celebration"}}],
            "children": objs}


def level1(out):
    road = Road(14)
    road.straight(60)
    road.turn(45, 70)
    road.straight(50)
    road.turn(-45, 70)
    road.straight(150)
    total = road.s - road.start_s
    out["road"] = road
    return level(1, road, [55, 160], [(20, 0), (30, 0), (40, 0), (110, 0), (125, 0), (200, 0)],
                 [(90, 4.5)], total - 90)


def level2(out):
    road = Road(13)
    road.straight(50)
    road.hill(100, 2.5)
    road.turn(70, 55)
    road.straight(40)
    road.turn(-40, 55)
    road.straight(140)
    total = road.s - road.start_s
    out["road"] = road
    return level(2, road, [45, 140, 230], [(25, 0), (60, 0), (75, 0), (90, 0), (150, 0), (190, 1.5),
                                           (205, -1.5), (250, 0)], [(120, -4), (215, 4)], total - 90)


def level3(out):
    road = Road(12)
    road.straight(40)
    road.turn(60, 45)
    road.straight(25)
    road.turn(-90, 45)
    road.hill(100, 2.5)
    road.turn(30, 45)
    road.straight(150)
    total = road.s - road.start_s
    out["road"] = road
    return level(3, road, [35, 120, 210, 280], [(20, 0), (50, 0), (70, 0), (100, 0), (140, 1.5), (160, -1.5),
                                                (190, 0), (225, 0), (245, 0), (300, 0)],
                 [(60, 3.5), (150, -3.5), (260, 3.5)], total - 90)


def level4(out):
    road = Road(11)
    road.straight(35)
    road.turn(110, 38)
    road.hill(100, 2.5)
    road.turn(-110, 38)
    road.straight(30)
    road.hill(100, 2)
    road.turn(60, 40)
    road.straight(150)
    total = road.s - road.start_s
    out["road"] = road
    return level(4, road, [30, 120, 220, 300], [(15, 0), (45, 0), (70, 0), (95, 0), (130, 0), (150, 1),
                                                (175, -1), (200, 0), (240, 0), (270, 0), (320, 0), (345, 0)],
                 [(55, 3), (110, -3), (185, 3), (255, -3)], total - 90)


def level5(out):
    road = Road(10)
    road.straight(30)
    road.turn(90, 34)
    road.hill(100, 2.5)
    road.turn(-150, 34)
    road.straight(30)
    road.hill(110, 3)
    road.turn(100, 36)
    road.straight(20)
    road.turn(-40, 40)
    road.straight(150)
    total = road.s - road.start_s
    out["road"] = road
    return level(5, road, [25, 110, 200, 300, 370],
                 [(12, 0), (35, 0), (60, 0), (85, 0), (120, 0), (140, 1), (165, -1), (190, 0), (230, 0),
                  (255, 0), (280, 0), (320, 0), (350, 0), (400, 0)],
                 [(48, 2.5), (95, -2.5), (150, 2.5), (215, -2.5), (265, 2.5), (335, -2.5)], total - 90)


# ---- scenes ---------------------------------------------------------------------------------

def button(name, target, type_, method, arg=None, pos=None, active=True):
    b = {"target": target, "type": type_, "method": method}
    if arg is not None:
        b["arg"] = arg
    o = {"name": name, "components": [{"type": "Image"}, {"type": "Button", "fields": {"onClick": [b]}}]}
    if pos:
        o["position"] = pos
    if not active:
        o["active"] = False
    return o


def label(name, text):
    return {"name": name, "components": [{"type": "Text", "fields": {"text": text}}]}


def rect(anchor, lo, hi, anchor_max=None):
    """A widget's place: anchored at `anchor` of its parent (0..1, bottom left 0,0), corners `lo`
    and `hi` pixels from there at the 1280x720 reference screen."""
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor) + [0],
                                                "anchorMax": list(anchor_max or anchor) + [0],
                                                "offsetMin": list(lo) + [0], "offsetMax": list(hi) + [0]}}


def fill(color, alpha=1.0):
    return {"type": "Image", "fields": {"color": list(color), "alpha": alpha}}


def text(value, size=30, color=(1, 1, 1)):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "color": list(color)}}


def caption(name, value, place, size=30, color=(1, 1, 1)):
    return {"name": name, "components": [rect(*place), text(value, size, color)]}


def ui_button(name, method, place, caption_text, ui="GameManager"):
    return {"name": name, "components": [rect(*place), fill((1, 1, 1), 0.95), {"type": "Button", "fields": {
        "onClick": [{"target": ui, "type": "GameUiController", "method": method}]}}],
        "children": [caption("Caption", caption_text, ((0, 0), (0, 0), (0, 0), (1, 1)), 28, (0.1, 0.1, 0.12))]}


def card(name, place, tint, title, title_color, children):
    """A popup: a card with its title at the top."""
    return {"name": name, "active": False, "components": [rect(*place), fill(tint, 0.93)],
            "children": [caption("Title", title, ((0.5, 1), (-360, -90), (360, -20)), 46, title_color)] + children}


def pedal(name, kind, place, label, colour):
    """A pedal that looks like one: a foot plate with ribs, drawn under the pedal's own widget."""
    (ax, ay), (x0, y0), (x1, y1) = place
    plate = [{"name": name + "Plate", "components": [rect((ax, ay), (x0, y0), (x1, y1)), fill((0.16, 0.16, 0.18), 0.85)]}]
    for k in range(5):
        y = y0 + 30 + k * (y1 - y0 - 70) / 4
        plate.append({"name": "%sRib%d" % (name, k), "components": [
            rect((ax, ay), (x0 + 14, y), (x1 - 14, y + 9)), fill(colour, 0.9)]})
    widget = {"name": name, "components": [rect((ax, ay), (x0, y0), (x1, y1)), fill((1, 1, 1), 0.04),
                                           {"type": "KitPedal", "fields": {"pedal": kind}}],
              "children": [caption("Caption", label, ((0.5, 1), (-60, -34), (60, -6)), 24, (1, 1, 1))]}
    return plate + [widget]


def gameplay_scene():
    ui = "GameManager"
    hud = "HUD"
    centre = ((0.5, 0.5), (-260, -250), (520, 250))
    top_bar = [
        {"name": "TopBar", "components": [rect((0, 1), (0, -84), (0, 0), (1, 1)), fill((0, 0, 0), 0.38)]},
        caption("Clock", "0M:  0S:  0Ms", ((0.5, 1), (-220, -78), (220, -8)), 40),
        caption("Speed", "0 km/h", ((0, 1), (24, -78), (300, -8)), 34, (0.7, 0.95, 1.0)),
        # The coins of this level, and the race's coin count beside the coin.
        {"name": "CoinIcon", "components": [rect((1, 1), (-430, -66), (-390, -26)), fill((1.0, 0.78, 0.15))]},
        caption("LevelCoins", "0 / 0", ((1, 1), (-380, -78), (-250, -8)), 32, (1.0, 0.85, 0.3)),
        caption("CoinText", "0", ((1, 1), (-240, -78), (-130, -8)), 24, (1.0, 0.85, 0.3)),
        {"name": "Pause", "components": [rect((1, 1), (-100, -80), (-20, -10)), fill((1, 1, 1), 0.85),
                                         {"type": "Button", "fields": {"onClick": [
                                             {"target": ui, "type": "GameUiController", "method": "OnClickPause"}]}}],
         "children": [caption("Caption", "II", ((0, 0), (0, 0), (0, 0), (1, 1)), 30, (0.1, 0.1, 0.12))]},
    ]
    controls = (pedal("BrakePedal", "Brake", ((1, 0), (-330, 30), (-200, 230)), "BRAKE", (0.85, 0.25, 0.2)) +
                pedal("Accelerator", "Gas", ((1, 0), (-170, 30), (-30, 290)), "GAS", (0.3, 0.85, 0.35)) + [
        {"name": "JoyStickBase", "components": [rect((0, 0), (40, 40), (400, 200)), fill((0.1, 0.1, 0.12), 0.5)],
         "children": [caption("LeftArrow", "<", ((0, 0.5), (10, -30), (60, 30)), 40, (1, 1, 1)),
                      caption("RightArrow", ">", ((1, 0.5), (-60, -30), (-10, 30)), 40, (1, 1, 1))]},
        {"name": "JoyStick", "components": [rect((0, 0), (70, 50), (370, 190)), fill((1, 1, 1), 0.06),
                                            {"type": "Joystick", "fields": {"range": 100}}]},
    ])
    pause = {"name": "PauseMenu", "active": False, "components": [rect((0, 0.5), (30, -230), (330, 230)),
                                                                  fill((0.06, 0.08, 0.12), 0.88)],
             "children": [caption("Title", "Paused", ((0.5, 1), (-140, -80), (140, -20)), 40),
                          ui_button("Resume", "OnClickResume", ((0.5, 0.5), (-120, 40), (120, 110)), "Resume"),
                          ui_button("Restart", "OnClickRestart", ((0.5, 0.5), (-120, -50), (120, 20)), "Restart"),
                          ui_button("Home", "OnClickHome", ((0.5, 0.5), (-120, -140), (120, -70)), "Home")]}
    game_over = card("GameOverMenu", centre, (0.3, 0.04, 0.04), "GAME OVER", (1, 0.8, 0.7), [
        caption("Reason", "Your car drove into the fire", ((0.5, 1), (-360, -170), (360, -100)), 30),
        ui_button("Restart", "OnClickRestart", ((0.5, 0), (-330, 40), (-20, 110)), "Restart"),
        ui_button("Home", "OnClickHome", ((0.5, 0), (20, 40), (330, 110)), "Home")])
    complete = card("GameCompleteMenu", centre, (0.03, 0.2, 0.08), "LEVEL COMPLETE", (1, 0.9, 0.35), [
        caption("TimeLabel", "Time", ((0.5, 1), (-340, -160), (-60, -110)), 28, (0.8, 0.9, 0.8)),
        caption("FinishTime", "", ((0.5, 1), (-40, -160), (340, -110)), 32),
        caption("CoinsLabel", "Coins", ((0.5, 1), (-340, -220), (-60, -170)), 28, (0.8, 0.9, 0.8)),
        caption("FinishCoins", "", ((0.5, 1), (-40, -220), (340, -170)), 32, (1.0, 0.85, 0.3)),
        caption("Unlocked", "", ((0.5, 1), (-340, -290), (340, -235)), 30, (0.6, 1.0, 0.6)),
        ui_button("NextLevel", "OnClickNextLevel", ((0.5, 0), (-375, 40), (-135, 110)), "Next Level"),
        ui_button("Restart", "OnClickRestart", ((0.5, 0), (-120, 40), (120, 110)), "Restart"),
        ui_button("Home", "OnClickHome", ((0.5, 0), (135, 40), (375, 110)), "Home")])
    menu = hud + "/GameCompleteMenu"
    return {"objects": [
        {"name": "GameManager", "components": [
            {"type": "GameManager", "fields": {
                "Car": [v[0] for v in VEHICLES], "StartPoint": "StartPoint", "CoinText": hud + "/CoinText",
                "CoinEffect": "Sounds/CoinSound", "GameComplete": "Sounds/CompleteSound",
                "GameOverSND": "Sounds/GameOverSound"}},
            {"type": "GameUiController", "fields": {
                "PauseMenu": hud + "/PauseMenu", "GameOverMenu": hud + "/GameOverMenu",
                "GameCompletMenu": hud + "/GameCompleteMenu", "NextLevelButton": menu + "/NextLevel"}}]},
        {"name": "AdCaller", "components": [{"type": "AdCaller", "fields": {"preference": "none"}}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -9], "components": [
            {"type": "Camera", "fields": {"fieldOfView": 60}}, {"type": "KitCamera"}, {"type": "ViewEffects"}]},
        {"name": "StartPoint", "tag": "StartPoint"},
        # The clock, the speed and the coins, the finish's figures and the feedback: drawn only.
        {"name": "RaceHud", "components": [{"type": "RaceHud", "fields": {
            "Clock": hud + "/Clock", "Speed": hud + "/Speed", "Coins": hud + "/LevelCoins",
            "FinishTime": menu + "/FinishTime", "FinishCoins": menu + "/FinishCoins", "Unlocked": menu + "/Unlocked",
            "CompleteMenu": hud + "/GameCompleteMenu", "NextLevelButton": menu + "/NextLevel",
            "view": "Main Camera", "coinSparkle": "CoinSparkle", "HitSound": "Sounds/HitSound"}}]},
        {"name": "CoinSparkle", "components": [{"type": "ParticleSystem", "fields": {
            "playOnAwake": False, "loop": False, "style": "sparkle", "color": [1.0, 0.85, 0.3], "size": 0.8, "count": 30,
            "lifetime": 0.7, "spread": 2.2, "direction": [0, 1.0, 0]}}]},
        {"name": "HUD", "children": top_bar + controls + [pause, game_over, complete]},
        {"name": "Sounds", "children": [
            {"name": "CoinSound", "components": [{"type": "AudioSource", "fields": {"clip": "coin", "playOnAwake": True}}]},
            {"name": "CompleteSound", "components": [
                {"type": "AudioSource", "fields": {"clip": "levelComplete", "playOnAwake": False}}]},
            {"name": "GameOverSound", "components": [
                {"type": "AudioSource", "fields": {"clip": "gameOver", "playOnAwake": False}}]},
            {"name": "HitSound", "components": [
                {"type": "AudioSource", "fields": {"clip": "carHit", "playOnAwake": False}}]},
            {"name": "Music", "components": [
                {"type": "AudioSource", "fields": {"clip": "bg", "loop": True, "playOnAwake": True}}]},
        ]},
    ]}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    root = assets_dir.parse(__doc__)
    for v in VEHICLES:
        write(os.path.join(root, "templates", v[0] + ".json"), vehicle(*v))
    levels = [level1, level2, level3, level4, level5]
    for k, make in enumerate(levels, 1):
        road = {}
        write(os.path.join(root, "templates", "Level %d.json" % k), make(road))
        with open(os.path.join(root, "meshes", "race_road_%d.mesh" % k), "w") as f:
            f.write(road_look(k, road["road"]))
    write(os.path.join(root, "scenes", "GamePlay.json"), gameplay_scene())
    write(os.path.join(root, "scenes", "CarSelection.json"), car_selection_scene(VEHICLES))
    write(os.path.join(root, "scenes", "LevelSelection.json"), level_selection_scene(len(levels)))


if __name__ == "__main__":
    main()
