#!/usr/bin/python3
"""Writes shapely_oracle.txt: random polygons (some with a hole) and the area, centroid and
point-in-polygon answers of Shapely for them, so that the geometry tests can check against an
independent library without needing it installed.

Run from this folder with Debian's python3-shapely: ./make_shapely_fixture.py
"""
import math
import random

from shapely.geometry import LinearRing, Point, Polygon

# The border band of the point test: squared distance below 1e-5.
BAND = math.sqrt(1e-5)
SEED = 20240811
POLYGONS = 40
POINTS_PER_POLYGON = 25


def grid(v):
    # Multiples of 1/256 are exact in single precision, so both sides see the same input.
    return round(v * 256.0) / 256.0


def star(rng, cx, cy, rmin, rmax, count):
    angles = sorted(rng.uniform(0.0, 2.0 * math.pi) for _ in range(count))
    pts = []
    for a in angles:
        r = rng.uniform(rmin, rmax)
        pts.append((grid(cx + r * math.cos(a)), grid(cy + r * math.sin(a))))
    # Drop repeated points: the system treats a zero-length edge as border everywhere.
    out = []
    for p in pts:
        if not out or p != out[-1]:
            out.append(p)
    if len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def signed_area(pts):
    s = 0.0
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        s += x0 * y1 - y0 * x1
    return s / 2.0


def classify(poly, p):
    d = poly.exterior.distance(p)
    for ring in poly.interiors:
        d = min(d, ring.distance(p))
    # Keep clear of the band's edge, where single and double precision may disagree.
    if abs(d - BAND) < 1e-3:
        return None
    if d < BAND:
        return 2
    return 1 if poly.contains(p) else 0


def main():
    rng = random.Random(SEED)
    lines = ["# Written by make_shapely_fixture.py from Shapely's answers; do not edit.",
             "# polygon: outline, optional hole, then the expected measures and point tests."]
    made = 0
    while made < POLYGONS:
        cx, cy = grid(rng.uniform(-5, 5)), grid(rng.uniform(-5, 5))
        outline = star(rng, cx, cy, 1.0, 4.0, rng.randint(3, 30))
        if rng.random() < 0.5:
            outline.reverse()
        hole = []
        if rng.random() < 0.4:
            hole = star(rng, cx, cy, 0.2, 0.8, rng.randint(3, 12))
            hole.reverse()
        if len(outline) < 3 or (hole and len(hole) < 3):
            continue
        ring = LinearRing(outline)
        if not ring.is_simple:
            continue
        poly = Polygon(outline, [hole] if hole else [])
        if not poly.is_valid:
            continue
        outline_only = Polygon(outline)
        # Shapely's area is unsigned; its ring orientation gives the sign.
        area = outline_only.area if ring.is_ccw else -outline_only.area
        assert abs(area - signed_area(outline)) < 1e-9
        c = outline_only.centroid
        minx, miny, maxx, maxy = poly.bounds
        lines.append("polygon %d" % made)
        lines.append("outline %d %s" % (len(outline), " ".join("%r %r" % p for p in outline)))
        if hole:
            lines.append("hole %d %s" % (len(hole), " ".join("%r %r" % p for p in hole)))
        lines.append("area %r" % area)
        lines.append("surfacearea %r" % poly.area)
        lines.append("centroid %r %r" % (c.x, c.y))
        tested = 0
        while tested < POINTS_PER_POLYGON:
            # Every fifth query lies next to a vertex, to exercise the border band, and
            # another at a vertex's exact height, where the ray runs through that vertex.
            if tested % 5 == 4:
                vx, vy = outline[rng.randrange(len(outline))]
                p = (vx + rng.uniform(-0.01, 0.01), vy + rng.uniform(-0.01, 0.01))
            elif tested % 5 == 2:
                vx, vy = outline[rng.randrange(len(outline))]
                p = (rng.uniform(minx - 0.5, maxx + 0.5), vy)
            else:
                p = (rng.uniform(minx - 0.5, maxx + 0.5), rng.uniform(miny - 0.5, maxy + 0.5))
            p = (grid(p[0] * 4.0) / 4.0, grid(p[1] * 4.0) / 4.0)
            expected = classify(poly, Point(p))
            if expected is None:
                continue
            lines.append("point %r %r %d" % (p[0], p[1], expected))
            tested += 1
        made += 1
    lines.append("end")
    with open("shapely_oracle.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
