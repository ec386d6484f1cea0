#!/usr/bin/python3
"""Writes outline_oracle.txt: pictures of separate discs, rings and turned rectangles, opaque on
a transparent ground, with what an outline of them must cover: the share of the 128 x 128
lattice samples whose interpolated alpha reaches the solid threshold (numpy), the number of
solid regions and holes on that lattice, and the length and valid shape of the drawn outline
(Shapely). The texture outline tests check the system's traced polygons against it without
needing either library installed.

Run from this folder with Debian's python3-numpy and python3-shapely: ./make_outline_fixture.py
"""
import math
import random

import numpy
from shapely import affinity, vectorized
from shapely.geometry import Point, box
from shapely.ops import unary_union

SEED = 20261217
PICTURES = 24
LATTICE = 128
# Pieces keep this far apart and from the border, in texture units, so that no two of them
# touch on the lattice.
GAP = 0.06


def piece(rng):
    kind = rng.choice(["disc", "ring", "rect"])
    cx, cy = rng.uniform(0.15, 0.85), rng.uniform(0.15, 0.85)
    if kind == "disc":
        return Point(cx, cy).buffer(rng.uniform(0.06, 0.2), 64)
    if kind == "ring":
        outer = rng.uniform(0.12, 0.25)
        inner = outer * rng.uniform(0.35, 0.6)
        return Point(cx, cy).buffer(outer, 64).difference(Point(cx, cy).buffer(inner, 64))
    w, h = rng.uniform(0.1, 0.4), rng.uniform(0.1, 0.3)
    rect = box(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
    return affinity.rotate(rect, rng.uniform(0, 180), origin=(cx, cy))


def drawing(rng):
    frame = box(GAP, GAP, 1 - GAP, 1 - GAP)
    pieces = []
    for _ in range(rng.randint(1, 4)):
        p = piece(rng)
        if not frame.contains(p):
            continue
        if any(p.distance(q) < GAP for q in pieces):
            continue
        pieces.append(p)
    return pieces


def raster(shape, width, height):
    """Opaque where the pixel centre lies inside; row 0 is the picture's bottom, as in the
    system's images, and u = x / (width - 1), v = y / (height - 1)."""
    xs = numpy.arange(width) / (width - 1)
    ys = numpy.arange(height) / (height - 1)
    u, v = numpy.meshgrid(xs, ys)
    return vectorized.contains(shape, u, v)


def lattice(opaque):
    """The solid samples, as the tracer takes them: alpha interpolated between the four
    nearest pixels, rounded after each direction, solid above 0.99 of full."""
    height, width = opaque.shape
    alpha = numpy.where(opaque, 255.0, 0.0)
    t = numpy.arange(LATTICE) / (LATTICE - 1)
    fx, fy = t * (width - 1), t * (height - 1)
    x0 = numpy.minimum(numpy.floor(fx).astype(int), width - 1)
    y0 = numpy.minimum(numpy.floor(fy).astype(int), height - 1)
    x1, y1 = numpy.minimum(x0 + 1, width - 1), numpy.minimum(y0 + 1, height - 1)
    ax, ay = fx - x0, fy - y0

    def quantize(a):
        return numpy.minimum(255.0, numpy.floor(a + 0.5))

    a0 = quantize(alpha[numpy.ix_(y0, x0)] * (1 - ax) + alpha[numpy.ix_(y0, x1)] * ax)
    a1 = quantize(alpha[numpy.ix_(y1, x0)] * (1 - ax) + alpha[numpy.ix_(y1, x1)] * ax)
    a = quantize(a0 * (1 - ay[:, None]) + a1 * ay[:, None])
    return a / 255 > 0.99


def regions(mask):
    """Four-connected regions of the true samples, and of the false ones that do not reach
    the lattice's edge (the holes)."""
    height, width = mask.shape
    seen = numpy.zeros(mask.shape, dtype=bool)

    def flood(sy, sx, value):
        stack = [(sy, sx)]
        seen[sy, sx] = True
        edge = False
        while stack:
            y, x = stack.pop()
            edge = edge or x in (0, width - 1) or y in (0, height - 1)
            for ny, nx in ((y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1)):
                if 0 <= ny < height and 0 <= nx < width and not seen[ny, nx] \
                        and mask[ny, nx] == value:
                    seen[ny, nx] = True
                    stack.append((ny, nx))
        return edge

    solid = holes = 0
    for y in range(height):
        for x in range(width):
            if seen[y, x]:
                continue
            reaches_edge = flood(y, x, mask[y, x])
            if mask[y, x]:
                solid += 1
            elif not reaches_edge:
                holes += 1
    return solid, holes


def spans(row):
    out = []
    x = 0
    while x < len(row):
        if row[x]:
            start = x
            while x < len(row) and row[x]:
                x += 1
            out += [start, x - start]
        else:
            x += 1
    return out


def main():
    rng = random.Random(SEED)
    lines = ["# Written by make_outline_fixture.py from numpy's and Shapely's answers; do not edit.",
             "# picture: size, opaque runs per row (start, length), then the expected measures."]
    made = 0
    while made < PICTURES:
        pieces = drawing(rng)
        if not pieces:
            continue
        shape = unary_union(pieces)
        assert shape.is_valid
        width, height = rng.randint(64, 160), rng.randint(64, 160)
        opaque = raster(shape, width, height)
        solid = lattice(opaque)
        count, holes = regions(solid)
        rings = sum(len(p.interiors) for p in getattr(shape, "geoms", [shape]))
        if count != len(pieces) or holes != rings:
            continue
        lines.append(f"picture {made} {width} {height}")
        for y in range(height):
            lines.append("row " + " ".join(str(v) for v in [y] + spans(opaque[y])))
        lines.append(f"samples {int(solid.sum())}")
        lines.append(f"regions {count} {holes}")
        lines.append(f"perimeter {shape.length!r}")
        lines.append(f"drawnarea {shape.area!r}")
        made += 1
    lines.append("end")
    with open("outline_oracle.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
