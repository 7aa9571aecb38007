#!/usr/bin/env python3
"""Writes the built-in 3D models that the module embeds as "model" resources.

Every model is seen straight down its z axis (x to the right, y up, z towards the viewer), so each is
a height field over its outline: a function z(x, y) laid over a grid of bicubic patches, a polar grid
for round parts, or triangular patches for pointed ones. Patch models (.ptc) are little-endian: a
32-bit patch count, then per patch a 32-bit type (0 bicubic with 16 points, 1 quartic triangle with 15
points) and its points as three 32-bit floats. Meshes (.3ds) use the published chunk format with one
named object. Front faces wind clockwise as seen by the viewer; every patch is turned so that its
normal points out of the solid.

    make_models.py OUTPUT_FOLDER
"""

import math
import os
import struct
import sys

SCALE = 100.0  # the reader multiplies every coordinate by 0.01


# ---- patch models ----

def bicubic(grid):
    """grid[i][j]: i along y (upwards), j along x; turned so that its normal faces +z or outwards."""
    def at(i, j):
        return grid[i][j]
    du = [at(3, 1)[k] - at(0, 1)[k] for k in range(3)]
    dv = [at(1, 3)[k] - at(1, 0)[k] for k in range(3)]
    n = cross(dv, du)
    centre = [sum(grid[i][j][k] for i in range(4) for j in range(4)) / 16 for k in range(3)]
    outward = [centre[0], centre[1], abs(centre[2]) + 0.5]
    if dot(n, outward) < 0:
        grid = [list(reversed(row)) for row in grid]
    return (0, [p for row in grid for p in row])


def triangle(a, b, c, height):
    """A quartic triangular patch over the triangle abc with z = height(x, y)."""
    points = []
    for i in range(5):
        for j in range(i + 1):
            # Row i runs from a towards the b-c edge; j from b to c along the row.
            s, t = i / 4, (j / i if i else 0)
            x = a[0] + s * ((1 - t) * b[0] + t * c[0] - a[0])
            y = a[1] + s * ((1 - t) * b[1] + t * c[1] - a[1])
            points.append((x, y, height(x, y)))
    # The patch's normal is (P00 - P11) x (P10 - P11) at the apex end: flip by swapping b and c.
    p00, p10, p11 = points[0], points[1], points[2]
    n = cross(sub(p00, p11), sub(p10, p11))
    if n[2] < 0:
        return triangle(a, c, b, height)
    return (1, points)


def field(height, x0, x1, y0, y1, nx, ny, keep=lambda x, y: True):
    """Bicubic patches over an nx by ny grid of cells, each cell's 4 x 4 points sampled from height."""
    patches = []
    for cy in range(ny):
        for cx in range(nx):
            ax, bx = x0 + (x1 - x0) * cx / nx, x0 + (x1 - x0) * (cx + 1) / nx
            ay, by = y0 + (y1 - y0) * cy / ny, y0 + (y1 - y0) * (cy + 1) / ny
            if not keep((ax + bx) / 2, (ay + by) / 2):
                continue
            grid = []
            for i in range(4):
                y = ay + (by - ay) * i / 3
                grid.append([(ax + (bx - ax) * j / 3, y, height(ax + (bx - ax) * j / 3, y)) for j in range(4)])
            patches.append(bicubic(grid))
    return patches


def polar(height, rings, sectors=8, cx=0.0, cy=0.0):
    """Bicubic patches over rings (r0, r1) and equal sectors of a disk; height(r, angle)."""
    patches = []
    for r0, r1 in rings:
        for s in range(sectors):
            a0, a1 = 2 * math.pi * s / sectors, 2 * math.pi * (s + 1) / sectors
            grid = []
            for i in range(4):
                r = r0 + (r1 - r0) * i / 3
                row = []
                for j in range(4):
                    a = a0 + (a1 - a0) * j / 3
                    # Bezier points along an arc lie slightly outside it: pull the inner ones in.
                    k = 1.0 if j in (0, 3) else 1.0 / math.cos((a1 - a0) / 3)
                    row.append((cx + r * k * math.cos(a), cy + r * k * math.sin(a), height(r, a)))
                grid.append(row)
            patches.append(bicubic(grid))
    return patches


def write_ptc(path, patches):
    data = bytearray(struct.pack("<I", len(patches)))
    for kind, points in patches:
        data += struct.pack("<I", kind)
        for x, y, z in points:
            data += struct.pack("<3f", x * SCALE, y * SCALE, z * SCALE)
    with open(path, "wb") as out:
        out.write(data)


# ---- meshes ----

def mesh_field(height, x0, x1, y0, y1, nx, ny, keep=lambda x, y: True, group=lambda x, y: 1):
    """A grid mesh: vertices on (nx + 1) x (ny + 1) points, two triangles a kept cell."""
    index, vertices, faces, groups = {}, [], [], []

    def vertex(i, j):
        if (i, j) not in index:
            x, y = x0 + (x1 - x0) * i / nx, y0 + (y1 - y0) * j / ny
            index[(i, j)] = len(vertices)
            vertices.append((x, y, height(x, y)))
        return index[(i, j)]

    for j in range(ny):
        for i in range(nx):
            mx, my = x0 + (x1 - x0) * (i + 0.5) / nx, y0 + (y1 - y0) * (j + 0.5) / ny
            if not keep(mx, my):
                continue
            a, b, c, d = vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)
            # Counter-clockwise in the file as seen from +z: the reader reverses it.
            faces += [(a, b, c), (a, c, d)]
            groups += [group(mx, my)] * 2
    return vertices, faces, groups


def chunk(ident, payload):
    return struct.pack("<HI", ident, len(payload) + 6) + payload


def write_3ds(path, name, mesh, smoothing):
    vertices, faces, groups = mesh
    points = struct.pack("<H", len(vertices)) + b"".join(
        struct.pack("<3f", x * SCALE, y * SCALE, z * SCALE) for x, y, z in vertices)
    face_data = struct.pack("<H", len(faces)) + b"".join(struct.pack("<4H", a, b, c, 7) for a, b, c in faces)
    if smoothing:
        face_data += chunk(0x4150, b"".join(struct.pack("<I", g) for g in groups))
    axes = struct.pack("<12f", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)
    triangles = chunk(0x4100, chunk(0x4110, points) + chunk(0x4160, axes) + chunk(0x4120, face_data))
    editor = chunk(0x3D3D, chunk(0x4000, name.encode() + b"\0" + triangles))
    main = chunk(0x4D4D, chunk(0x0002, struct.pack("<I", 3)) + editor + chunk(0xB000, b""))
    with open(path, "wb") as out:
        out.write(main)


# ---- shapes ----

def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def sub(a, b):
    return [x - y for x, y in zip(a, b)]


def smooth_step(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def bevel(d, width):
    """0 at the outline, rising to 1 at `width` inside it."""
    return smooth_step(d / width)


def rect_distance(x, y, hx, hy):
    return min(hx - abs(x), hy - abs(y))


def plate(hx, hy, border, height, sunk=0.0):
    """A plate covering [-hx, hx] x [-hy, hy] whose edges bevel up over `border`; flat in the middle.
    With `sunk`, the middle falls back by that much inside a second bevel."""
    def z(x, y):
        d = rect_distance(x, y, hx, hy)
        v = height * bevel(d, border)
        if sunk:
            v -= sunk * bevel(d - border, border)
        return v
    return z


def split_field(height, xs, ys):
    patches = []
    for i in range(len(ys) - 1):
        for j in range(len(xs) - 1):
            patches += field(height, xs[j], xs[j + 1], ys[i], ys[i + 1], 1, 1)
    return patches


def frame_outer():
    # Raised plate: the bevel takes the outer 0.8 of each half, the middle row and column are flat.
    z = plate(1.0, 1.0, 0.8, 0.25)
    xs = [-1.0, -0.6, -0.2, 0.2, 0.6, 1.0]
    return split_field(z, xs, xs)


def frame_inner():
    # A sunken ring: rises from the outline, then falls to the open middle.
    def z(x, y):
        d = rect_distance(x, y, 1.0, 1.0)
        return 0.2 * bevel(d, 0.3) - 0.15 * bevel(d - 0.45, 0.35)
    xs = [-1.0, -0.6, -0.2, 0.2, 0.6, 1.0]
    return [p for p in split_field(z, xs, xs)
            if not all(abs(q[0]) < 0.21 and abs(q[1]) < 0.21 for q in p[1])]


def knob(grip, pointer=False, rim=False):
    def z(r, a):
        if rim:
            return 0.15 + 0.25 * bevel(1.0 - r, 0.15) - 0.1 * bevel(0.85 - r, 0.1)
        v = 0.6 * bevel(1.0 - r, 0.3) + 0.1 * (1 - r * r)
        if grip and r > 0.75:
            v += 0.04 * math.cos(24 * a)
        if pointer and abs(math.sin(a / 2 - math.pi / 4)) < 0.15 and r > 0.3:
            v += 0.12
        return v
    return polar(z, [(0.0, 0.35), (0.35, 0.75), (0.75, 1.0)], sectors=12)


def round_button(height, dish=0.0):
    def z(r, a):
        return height * bevel(1.0 - r, 0.25) - dish * (1 - r * r)
    return polar(z, [(0.0, 0.5), (0.5, 1.0)], sectors=8)


def square_button(height):
    z = plate(1.0, 1.0, 0.35, height)
    return split_field(z, [-1.0, -0.65, 0.0, 0.65, 1.0], [-1.0, -0.65, 0.0, 0.65, 1.0])


def lowered_button():
    # Two triangles that meet on a diagonal, each dished towards the middle.
    def z(x, y):
        return 0.2 * bevel(rect_distance(x, y, 1.0, 1.0), 0.3) - 0.1 * (1 - max(abs(x), abs(y)))
    return [triangle((-1, -1), (1, -1), (1, 1), z), triangle((-1, -1), (1, 1), (-1, 1), z)]


def cylinder_across(hx, hy, axis_x=False):
    """One bicubic patch: a cylinder whose axis runs along y (or x)."""
    grid = []
    k = 0.55
    for i in range(4):
        y = -hy + 2 * hy * i / 3
        row = []
        for j in range(4):
            x = -hx + 2 * hx * j / 3
            t = (x / hx) if not axis_x else (y / hy)
            row.append((x, y, [0.0, k, k, 0.0][j if not axis_x else i] * (1 - 0.2 * t * t)))
        grid.append(row)
    return [bicubic(grid)]


def bulb():
    def z(r, a):
        return 0.7 * math.sqrt(max(0.0, 1 - r * r))
    return polar(z, [(0.0, 0.5), (0.5, 0.85), (0.85, 1.0)], sectors=8)


def rocker(tilt):
    def z(x, y):
        return max(0.0, 0.25 * bevel(rect_distance(x, y, 0.6, 1.0), 0.15) + tilt * (y + 1) * 0.15)
    return field(z, -0.6, 0.6, -1.0, 1.0, 2, 4)


def toggle_switch():
    base = polar(lambda r, a: 0.3 * bevel(1 - r, 0.3), [(0.0, 0.5), (0.5, 1.0)], sectors=8, cx=0, cy=-0.5)
    base = [(k, [(x * 0.5, y * 0.5 - 0.25, z) for x, y, z in pts]) for k, pts in base]
    lever = field(lambda x, y: 0.5 + 0.25 * math.sqrt(max(0.0, 1 - (x / 0.2) ** 2)) + 0.1 * y,
                  -0.2, 0.2, -0.4, 1.0, 2, 3)
    return base + lever


def slide_thumb(ridges):
    def z(x, y):
        v = 0.3 * bevel(rect_distance(x, y, 1.0, 0.5), 0.2)
        if ridges and abs(x) < 0.7:
            v += 0.05 * math.cos(y * math.pi * 6)
        return v
    return field(z, -1.0, 1.0, -0.5, 0.5, 4, 2)


def slider_track():
    def z(x, y):
        d = rect_distance(x, y, 1.0, 1.0)
        return 0.2 * bevel(d, 0.3) - 0.25 * bevel(d - 0.4, 0.2)
    xs = [-1.0, -0.7, -0.4, 0.4, 0.7, 1.0]
    return split_field(z, xs, xs)


def increment_arrow():
    def z(x, y):
        return 0.3 * (1 - max(abs(x), (y + 1) / 2))
    return [triangle((-1, -1), (1, -1), (0, 1), z)]


def meter_glass():
    return field(lambda x, y: 0.2 * (1 - 0.5 * x * x - 0.5 * y * y), -1.0, 1.0, -0.75, 0.75, 2, 2)


def progress_bar():
    return cylinder_across(1.0, 0.5, axis_x=True)


def spin_box():
    def z(x, y):
        v = 0.15 * bevel(rect_distance(x, y, 1.0, 0.4), 0.1)
        if x > 0.6:  # the arrow part of the box
            v += 0.1 * bevel(0.35 - abs(y) - (x - 0.6), 0.1)
        return v
    return split_field(z, [-1.0, -0.8, -0.2, 0.2, 0.6, 0.8, 1.0], [-0.4, -0.2, 0.0, 0.2, 0.4])


def models():
    return {
        "knob_h.ptc": knob(grip=True),
        "knob_t.ptc": knob(grip=False, pointer=True),
        "knob_d.ptc": knob(grip=False, rim=True),
        "pb_l.ptc": lowered_button(),
        "pb_h.ptc": round_button(0.45),
        "pb_d.ptc": round_button(0.2, dish=0.08),
        "frame_i.ptc": frame_inner(),
        "frame_o.ptc": frame_outer(),
        "inc.ptc": increment_arrow(),
        "toggle_s.ptc": toggle_switch(),
        "tank.ptc": cylinder_across(1.0, 1.0),
        "therm_h.ptc": cylinder_across(1.0, 1.0),
        "therm_e.ptc": bulb(),
        "meter_g.ptc": meter_glass(),
        "gauge_f.ptc": knob(grip=False, rim=True),
        "rockerl.ptc": rocker(-1.0),
        "rockerr.ptc": rocker(1.0),
        "slidet.ptc": slide_thumb(ridges=True),
        "slider_d.ptc": slider_track(),
        "slider_t.ptc": slide_thumb(ridges=False),
        "pro_bar.ptc": progress_bar(),
        "box_inc.ptc": spin_box(),
    }


def meshes():
    def slide(up):
        def z(x, y):
            v = 0.15 * bevel(rect_distance(x, y, 0.5, 1.0), 0.1)
            if (y > 0) == up:
                v += 0.25 * bevel(rect_distance(x, y - (0.5 if up else -0.5), 0.4, 0.45), 0.1)
            return v
        return mesh_field(z, -0.5, 0.5, -1.0, 1.0, 8, 16, group=lambda x, y: 1 if (y > 0) == up else 2)

    def led(x, y):
        return 0.1 * bevel(rect_distance(x, y, 1.0, 1.0), 0.15) + 0.2 * bevel(rect_distance(x, y, 0.7, 0.7), 0.3)

    def bar(x, y):
        return 0.3 * bevel(rect_distance(x, y, 1.0, 0.4), 0.3)

    def slider_frame(x, y):
        d = rect_distance(x, y, 1.0, 1.0)
        return 0.1 * bevel(d, 0.3) - 0.1 * bevel(d - 0.5, 0.3)

    def shadow(x, y):
        return 0.0
    return {
        "slided.3ds": (slide(False), True),
        "slideh.3ds": (slide(True), True),
        "squreled.3ds": (mesh_field(led, -1.0, 1.0, -1.0, 1.0, 12, 12), True),
        "slider_b.3ds": (mesh_field(bar, -1.0, 1.0, -0.4, 0.4, 12, 6), True),
        "slider_f.3ds": (mesh_field(slider_frame, -1.0, 1.0, -1.0, 1.0, 10, 10), False),
        "boxshadow.3ds": (mesh_field(shadow, -1.0, 1.0, -1.0, 1.0, 2, 2,
                                     keep=lambda x, y: True), False),
    }


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, patches in models().items():
        write_ptc(os.path.join(out, name), patches)
    for name, (mesh, smoothing) in meshes().items():
        write_3ds(os.path.join(out, name), name.split(".")[0], mesh, smoothing)


if __name__ == "__main__":
    main()
