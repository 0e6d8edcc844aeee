#!/usr/bin/env python3
"""Writes the vehicles' low-poly meshes (assets/meshes/*.mesh): one per vehicle of the three
garages, the showroom's six ("car0".."car5"), the player garage's six ("player0".."player5", the
stunt car) and the stats garage's five ("race1".."race5", the checkpoint race's Car1..Car5).

Each vehicle comes in two files: NAME.mesh, the body that drives (its wheels are the physics
wheels, drawn where they turn and steer), and NAME_display.mesh, the same body standing on four
wheels, for the garages. Both stand on the ground at y = 0, nose along +Z, 4 m long or so.
The mesh format is described in src/platform/render/mesh_library.h.  Run it after changing it:
tools/make_vehicles.py
"""
import math
import os

import assets_dir

GLASS = (0.1, 0.14, 0.2, 1.0)
TYRE = (0.08, 0.08, 0.09, 0.05)
RIM = (0.75, 0.75, 0.78, 0.7)
DARK = (0.12, 0.12, 0.13, 0.2)
LIGHT = (1.0, 0.95, 0.75, 0.8)
TAIL = (0.85, 0.08, 0.06, 0.6)
CHROME = (0.82, 0.82, 0.85, 0.9)


class Mesh:
    def __init__(self):
        self.lines = []
        self.count = 0
        self.color = None

    def paint(self, c):
        if c != self.color:
            self.color = c
            self.lines.append("c %.3f %.3f %.3f %.2f" % tuple(c))

    def quad(self, a, b, c, d):
        base = self.count
        for p in (a, b, c, d):
            self.lines.append("v %.3f %.3f %.3f" % p)
        self.count += 4
        self.lines.append("f %d %d %d %d" % (base, base + 1, base + 2, base + 3))

    def tri(self, a, b, c):
        base = self.count
        for p in (a, b, c):
            self.lines.append("v %.3f %.3f %.3f" % p)
        self.count += 3
        self.lines.append("f %d %d %d" % (base, base + 1, base + 2))

    def text(self, title):
        return "# %s, written by tools/make_vehicles.py\n" % title + "\n".join(self.lines) + "\n"


def loft(m, sections, color, caps=True):
    """A solid through cross-sections (z, bottom, top, half width at the bottom, at the top),
    from the back to the front; each section a trapezium."""
    m.paint(color)
    for (z0, b0, t0, wb0, wt0), (z1, b1, t1, wb1, wt1) in zip(sections, sections[1:]):
        m.quad((-wt0, t0, z0), (-wt1, t1, z1), (wt1, t1, z1), (wt0, t0, z0))        # top
        m.quad((wb0, b0, z0), (wb1, b1, z1), (-wb1, b1, z1), (-wb0, b0, z0))        # bottom
        m.quad((wt0, t0, z0), (wt1, t1, z1), (wb1, b1, z1), (wb0, b0, z0))          # right
        m.quad((-wb0, b0, z0), (-wb1, b1, z1), (-wt1, t1, z1), (-wt0, t0, z0))      # left
    if caps:
        z, b, t, wb, wt = sections[0]
        m.quad((-wb, b, z), (-wt, t, z), (wt, t, z), (wb, b, z))                      # back
        z, b, t, wb, wt = sections[-1]
        m.quad((wb, b, z), (wt, t, z), (-wt, t, z), (-wb, b, z))                      # front


def box(m, centre, size, color):
    x, y, z = centre
    w, h, d = size[0] / 2, size[1] / 2, size[2] / 2
    loft(m, [(z - d, y - h, y + h, w, w), (z + d, y - h, y + h, w, w)], color)


def wheel(m, x, z, radius, width, sides=12):
    """A tyre with a silver hub, for the garages' display."""
    y = radius
    out = 1 if x > 0 else -1
    xi, xo = x - out * width / 2, x + out * width / 2
    ring = [(math.cos(2 * math.pi * k / sides), math.sin(2 * math.pi * k / sides)) for k in range(sides)]
    m.paint(TYRE)
    for k in range(sides):
        (c0, s0), (c1, s1) = ring[k], ring[(k + 1) % sides]
        a = (xi, y + s0 * radius, z + c0 * radius)
        b = (xi, y + s1 * radius, z + c1 * radius)
        c = (xo, y + s1 * radius, z + c1 * radius)
        d = (xo, y + s0 * radius, z + c0 * radius)
        m.quad(a, b, c, d) if out > 0 else m.quad(d, c, b, a)
    m.paint(RIM)
    for k in range(sides):
        (c0, s0), (c1, s1) = ring[k], ring[(k + 1) % sides]
        r = radius * 0.62
        p0 = (xo, y + s0 * r, z + c0 * r)
        p1 = (xo, y + s1 * r, z + c1 * r)
        m.tri((xo, y, z), p0, p1) if out > 0 else m.tri((xo, y, z), p1, p0)
    m.paint(TYRE)
    for k in range(sides):
        (c0, s0), (c1, s1) = ring[k], ring[(k + 1) % sides]
        r0, r1 = radius * 0.62, radius
        a = (xo, y + s0 * r0, z + c0 * r0)
        b = (xo, y + s1 * r0, z + c1 * r0)
        c = (xo, y + s1 * r1, z + c1 * r1)
        d = (xo, y + s0 * r1, z + c0 * r1)
        m.quad(a, b, c, d) if out > 0 else m.quad(d, c, b, a)


def lights(m, half_width, front_z, back_z, y, inset=0.25):
    for side in (-1, 1):
        x = side * (half_width - inset)
        box(m, (x, y, front_z + 0.01), (0.34, 0.12, 0.04), LIGHT)
        box(m, (x, y, back_z - 0.01), (0.34, 0.1, 0.04), TAIL)


# Each kind of vehicle: its body and cabin as sections, and its extras. `w` half width, `L` half
# length; the paint colour is the vehicle's own.
def sport(m, paint, L=2.05, w=0.88, low=0.3, spoiler=True):
    loft(m, [(-L, low, 0.78, w * 0.95, w * 0.9), (-L + 0.5, low, 0.8, w, w * 0.95), (0.6, low, 0.74, w, w * 0.95),
             (L - 0.35, low, 0.62, w, w * 0.85), (L, low + 0.05, 0.5, w * 0.9, w * 0.7)], paint)
    loft(m, [(-1.15, 0.78, 0.8, w * 0.85, w * 0.8), (-0.75, 0.78, 1.18, w * 0.85, w * 0.62),
             (0.15, 0.76, 1.2, w * 0.88, w * 0.64), (0.75, 0.74, 0.76, w * 0.9, w * 0.85)], GLASS)
    if spoiler:
        box(m, (0, 1.02, -L + 0.2), (w * 1.9, 0.06, 0.32), paint)
        for side in (-1, 1):
            box(m, (side * w * 0.7, 0.9, -L + 0.2), (0.08, 0.22, 0.14), DARK)
    box(m, (0, low + 0.08, L - 0.02), (w * 1.6, 0.14, 0.08), DARK)  # grille
    lights(m, w, L, -L, 0.58)


def muscle(m, paint, L=2.15, w=0.9):
    loft(m, [(-L, 0.32, 0.8, w, w), (-0.9, 0.32, 0.84, w, w), (0.4, 0.32, 0.84, w, w), (L, 0.32, 0.78, w, w * 0.96)],
         paint)
    loft(m, [(-1.0, 0.84, 0.86, w * 0.9, w * 0.88), (-0.6, 0.84, 1.28, w * 0.9, w * 0.72),
             (0.1, 0.84, 1.3, w * 0.9, w * 0.72), (0.5, 0.84, 0.86, w * 0.9, w * 0.88)], GLASS)
    box(m, (0, 0.9, 1.0), (0.5, 0.1, 0.9), DARK)  # the scoop on the long hood
    for side in (-1, 1):
        box(m, (side * 0.25, 0.845, 0), (0.16, 0.01, 4.2), (0.95, 0.95, 0.95, 0.6))  # racing stripes
    box(m, (0, 0.42, L), (w * 1.8, 0.18, 0.1), CHROME)
    box(m, (0, 0.42, -L), (w * 1.8, 0.16, 0.1), CHROME)
    lights(m, w, L + 0.05, -L - 0.05, 0.62)


def truck(m, paint, L=2.3, w=0.95):
    loft(m, [(0.2, 0.42, 1.05, w, w), (L - 0.3, 0.42, 1.0, w, w), (L, 0.45, 0.85, w, w * 0.95)], paint)  # bonnet
    loft(m, [(-0.6, 0.42, 1.75, w, w * 0.95), (0.3, 0.42, 1.75, w, w * 0.92)], paint)  # cab
    loft(m, [(-0.45, 1.1, 1.65, w * 0.96, w * 0.9), (0.32, 1.1, 1.62, w * 0.94, w * 0.88)], GLASS)
    loft(m, [(-L, 0.42, 0.95, w, w), (-0.6, 0.42, 0.95, w, w)], DARK)  # the bed floor
    for side in (-1, 1):
        box(m, (side * (w - 0.05), 1.1, -(L + 0.6) / 2), (0.1, 0.32, L - 0.6), paint)
    box(m, (0, 1.1, -L + 0.05), (w * 2, 0.32, 0.1), paint)
    box(m, (0, 2.0, -0.15), (w * 1.6, 0.1, 0.2), CHROME)  # roof lights bar
    box(m, (0, 0.5, L + 0.02), (w * 2, 0.24, 0.1), CHROME)
    lights(m, w, L, -L, 0.78)


def buggy(m, paint, L=1.85, w=0.85):
    loft(m, [(-L, 0.35, 0.7, w * 0.8, w * 0.75), (-0.6, 0.33, 0.72, w * 0.9, w * 0.85),
             (0.8, 0.33, 0.62, w * 0.8, w * 0.7), (L, 0.4, 0.5, w * 0.55, w * 0.45)], paint)
    box(m, (0, 0.8, -0.2), (0.9, 0.2, 0.6), DARK)  # the seat
    for side in (-1, 1):  # the roll cage
        box(m, (side * 0.7, 1.15, -0.7), (0.08, 0.9, 0.08), CHROME)
        box(m, (side * 0.7, 1.15, 0.45), (0.08, 0.9, 0.08), CHROME)
        box(m, (side * 0.7, 1.6, -0.12), (0.08, 0.08, 1.25), CHROME)
    box(m, (0, 1.6, -0.7), (1.48, 0.08, 0.08), CHROME)
    box(m, (0, 1.6, 0.45), (1.48, 0.08, 0.08), CHROME)
    box(m, (0, 0.5, L), (w * 1.4, 0.12, 0.12), DARK)
    lights(m, w * 0.6, L + 0.03, -L, 0.6, inset=0.1)


def formula(m, paint, L=2.2, w=0.45):
    loft(m, [(-L + 0.2, 0.25, 0.7, w, w * 0.8), (-0.6, 0.22, 0.72, w * 1.1, w), (0.6, 0.22, 0.55, w * 0.8, w * 0.6),
             (L - 0.2, 0.24, 0.35, w * 0.35, w * 0.25)], paint)
    for side in (-1, 1):  # side pods
        box(m, (side * 0.62, 0.37, -0.2), (0.35, 0.34, 1.2), paint)
    box(m, (0, 0.78, -0.25), (0.42, 0.16, 0.5), DARK)  # the cockpit
    box(m, (0, 0.9, -0.55), (0.12, 0.3, 0.1), CHROME)  # roll hoop
    box(m, (0, 0.2, L - 0.05), (1.9, 0.05, 0.35), DARK)  # front wing
    box(m, (0, 1.0, -L + 0.1), (1.6, 0.06, 0.4), paint)  # rear wing
    for side in (-1, 1):
        box(m, (side * 0.78, 0.8, -L + 0.1), (0.05, 0.5, 0.45), DARK)


def jet(m, paint, L=2.1, w=0.86):
    loft(m, [(-L, 0.32, 0.72, w, w * 0.95), (-0.8, 0.3, 0.82, w, w * 0.9), (0.6, 0.3, 0.6, w * 0.95, w * 0.7),
             (L, 0.34, 0.38, w * 0.6, w * 0.3)], paint)
    loft(m, [(-0.9, 0.78, 0.8, w * 0.6, w * 0.55), (-0.3, 0.74, 1.08, w * 0.6, w * 0.4),
             (0.6, 0.6, 0.64, w * 0.62, w * 0.55)], GLASS)
    for side in (-1, 1):  # fins
        m.paint(paint)
        x = side * w * 0.7
        a, b, c = (x, 0.78, -L + 0.05), (x, 1.35, -L - 0.1), (x, 0.8, -L + 0.7)
        m.tri(a, b, c) if side > 0 else m.tri(a, c, b)
        m.tri(a, c, b) if side > 0 else m.tri(a, b, c)
    box(m, (0, 0.5, -L - 0.05), (0.5, 0.22, 0.12), (0.3, 0.7, 1.0, 0.9))  # the jet's glow
    lights(m, w, L * 0.92, -L, 0.52)


def van(m, paint, L=2.2, w=0.92):
    loft(m, [(-L, 0.38, 1.7, w, w * 0.95), (L - 0.9, 0.38, 1.72, w, w * 0.92), (L - 0.3, 0.38, 1.1, w, w * 0.95),
             (L, 0.4, 0.85, w, w * 0.9)], paint)
    loft(m, [(L - 0.85, 1.1, 1.62, w * 1.005, w * 0.94), (L - 0.38, 1.1, 1.12, w * 1.005, w * 0.96)], GLASS)
    for side in (-1, 1):
        box(m, (side * (w + 0.005), 1.35, -0.4), (0.01, 0.35, 2.2), GLASS)
    box(m, (0, 0.48, L + 0.02), (w * 2, 0.2, 0.1), CHROME)
    lights(m, w, L + 0.05, -L, 0.72)


# name: (kind, paint colour r g b gloss, options); garages in their browsing order.
SHOWROOM = [  # "MODEL : Hunter", Eagle, Racer, Racer-X, F1-Bike, Truck
    ("car0", muscle, (0.8, 0.1, 0.08), {}),
    ("car1", sport, (0.1, 0.32, 0.82), {"spoiler": False}),
    ("car2", sport, (0.95, 0.75, 0.08), {}),
    ("car3", jet, (0.12, 0.62, 0.28), {}),
    ("car4", formula, (0.9, 0.9, 0.92), {}),
    ("car5", truck, (0.18, 0.18, 0.2), {}),
]
PLAYERS = [  # JET, EAGLE, HUNTER, DDD, EEE, FFF
    ("player0", jet, (0.85, 0.12, 0.1), {}),
    ("player1", sport, (0.1, 0.35, 0.85), {"spoiler": False}),
    ("player2", muscle, (0.95, 0.78, 0.1), {}),
    ("player3", buggy, (0.15, 0.7, 0.3), {}),
    ("player4", van, (0.9, 0.9, 0.92), {}),
    ("player5", truck, (0.22, 0.22, 0.25), {}),
]
RACE = [  # Car1..Car5 of the stats garage, in the colours of tools/make_race.py
    ("race1", buggy, (0.9, 0.2, 0.2), {}),
    ("race2", sport, (0.2, 0.5, 0.9), {"spoiler": False}),
    ("race3", muscle, (0.2, 0.8, 0.3), {}),
    ("race4", sport, (0.95, 0.8, 0.1), {}),
    ("race5", jet, (0.6, 0.2, 0.8), {}),
]
# Wheels of the garages' displays: (x, z, radius) of each.
WHEELS = {sport: (0.8, 1.3, 0.36), muscle: (0.82, 1.35, 0.37), truck: (0.86, 1.45, 0.42), buggy: (0.85, 1.25, 0.4),
          formula: (0.8, 1.35, 0.36), jet: (0.8, 1.3, 0.36), van: (0.84, 1.4, 0.38)}


def write(out, name, kind, paint, options, display):
    m = Mesh()
    kind(m, tuple(paint) + (0.55,), **options)
    if display:
        x, z, r = WHEELS[kind]
        for sx in (-x, x):
            for sz in (-z, z):
                wheel(m, sx, sz, r, 0.3)
    path = os.path.join(out, name + ("_display" if display else "") + ".mesh")
    with open(path, "w") as f:
        f.write(m.text(name + (" on its wheels, for a garage" if display else ", the body that drives")))


def main():
    out = os.path.join(assets_dir.parse(__doc__), "meshes")
    os.makedirs(out, exist_ok=True)
    for garage in (SHOWROOM, PLAYERS, RACE):
        for name, kind, paint, options in garage:
            write(out, name, kind, paint, options, False)
            write(out, name, kind, paint, options, True)


if __name__ == "__main__":
    main()
