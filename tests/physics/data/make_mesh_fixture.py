#!/usr/bin/python3
"""Writes mesh_oracle.txt: random polygons with holes and Shapely's signed distance (negative
inside) at random points around them, so that the distance mesh tests can check against an
independent library without needing it installed.

Run from this folder with Debian's python3-shapely: ./make_mesh_fixture.py
"""
import math
import random

from shapely.geometry import Point, Polygon

SEED = 20240921
POLYGONS = 24
POINTS_PER_POLYGON = 40


def grid(v):
    # Multiples of 1/256 are exact in single precision, so both sides see the same input.
    return round(v * 256.0) / 256.0


def star(rng, cx, cy, rmin, rmax, count):
    angles = sorted(rng.uniform(0.0, 2.0 * math.pi) for _ in range(count))
    pts = []
    for a in angles:
        r = rng.uniform(rmin, rmax)
        p = (grid(cx + r * math.cos(a)), grid(cy + r * math.sin(a)))
        if not pts or p != pts[-1]:
            pts.append(p)
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts.pop()
    return pts


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def segments_cross(a, b, c, d):
    return ((cross(a, b, c) > 0) != (cross(a, b, d) > 0)) and \
           ((cross(c, d, a) > 0) != (cross(c, d, b) > 0))


def passes_mesh_test(contours):
    # The mesh's own weak crossing test: the closing edge of the larger contour against the
    # segments from each vertex of the smaller one to its first vertex.
    for a in range(len(contours)):
        for b in range(a + 1, len(contours)):
            outer, inner = contours[a], contours[b]
            if len(outer) < len(inner):
                continue
            for j in range(1, len(inner)):
                if segments_cross(outer[-1], outer[0], inner[j], inner[0]):
                    return False
    return True


def main():
    rng = random.Random(SEED)
    lines = ["# Written by make_mesh_fixture.py from Shapely's answers; do not edit.",
             "# polygon: outline, holes, then points with the signed distance to the boundary."]
    made = 0
    while made < POLYGONS:
        cx, cy = grid(rng.uniform(-3, 3)), grid(rng.uniform(-3, 3))
        scale = rng.choice([0.5, 1.0, 2.0])
        outline = star(rng, cx, cy, 1.0 * scale, 2.5 * scale, rng.randint(3, 40))
        holes = []
        for k in range(rng.choice([0, 1, 1, 2])):
            hx = cx + (k - 0.5) * 0.9 * scale if k or rng.random() < 0.5 else cx
            hole = star(rng, hx, cy, 0.1 * scale, 0.4 * scale, rng.randint(3, 10))
            hole.reverse()
            holes.append(hole)
        if len(outline) < 3 or any(len(h) < 3 for h in holes):
            continue
        poly = Polygon(outline, holes)
        if not poly.is_valid or not poly.exterior.is_ccw:
            continue
        if any(Polygon(h).exterior.is_ccw for h in holes):
            continue
        if not passes_mesh_test([outline] + holes):
            continue
        minx, miny, maxx, maxy = poly.bounds
        lines.append("polygon %d" % made)
        lines.append("outline %d %s" % (len(outline), " ".join("%r %r" % p for p in outline)))
        for h in holes:
            lines.append("hole %d %s" % (len(h), " ".join("%r %r" % p for p in h)))
        for _ in range(POINTS_PER_POLYGON):
            p = (grid(rng.uniform(minx - 0.2, maxx + 0.2)), grid(rng.uniform(miny - 0.2, maxy + 0.2)))
            pt = Point(p)
            d = poly.boundary.distance(pt)
            lines.append("point %r %r %r" % (p[0], p[1], -d if poly.contains(pt) else d))
        made += 1
    lines.append("end")
    with open("mesh_oracle.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
