#!/usr/bin/env python3
"""Writes src/benchmarks/PolygonSample.cpp: the polygon benchmark's sample outline.

A lumpy outline of 305 points (counter-clockwise) with seven clockwise holes of 43, 100, 49,
94, 24, 19 and 58 points, stretched to the box x -3.63..5.42, y -2.94..3.09. The script checks
that no two edges cross and that the holes lie apart inside the outline before writing.
"""
import math
import os
import subprocess

OUTER_POINTS = 305
HOLES = [  # points, centre and radius in the unit frame, lobes
    (43, (-0.42, 0.18), 0.17, 3),
    (100, (0.05, 0.45), 0.2, 5),
    (49, (0.45, 0.22), 0.15, 4),
    (94, (0.02, -0.1), 0.2, 6),
    (24, (-0.38, -0.34), 0.12, 0),
    (19, (0.42, -0.3), 0.1, 0),
    (58, (0.08, -0.55), 0.13, 3),
]
BOX = (-3.63, -2.94, 5.42, 3.09)


def outer_radius(a):
    return 1 + 0.1 * math.sin(3 * a) + 0.06 * math.cos(5 * a + 0.4) + 0.03 * math.sin(11 * a)


def blob(n, centre, radius, lobes, radius_of=None):
    points = []
    for i in range(n):
        a = 2 * math.pi * i / n
        r = radius_of(a) if radius_of else radius * (1 + 0.25 * math.sin(lobes * a + 0.7))
        points.append((centre[0] + r * math.cos(a), centre[1] + r * math.sin(a)))
    return points


def stretch(contours):
    xs = [p[0] for p in contours[0]]
    ys = [p[1] for p in contours[0]]
    x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
    sx = (BOX[2] - BOX[0]) / (x1 - x0)
    sy = (BOX[3] - BOX[1]) / (y1 - y0)
    out = []
    for contour in contours:
        moved = []
        for x, y in contour:
            px = min(max(round(BOX[0] + (x - x0) * sx, 4), BOX[0]), BOX[2])
            py = min(max(round(BOX[1] + (y - y0) * sy, 4), BOX[1]), BOX[3])
            moved.append((px, py))
        out.append(moved)
    return out


def area(c):
    return 0.5 * sum(c[i][0] * c[(i + 1) % len(c)][1] - c[(i + 1) % len(c)][0] * c[i][1]
                     for i in range(len(c)))


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def segments_touch(a, b, c, d):
    d1, d2 = cross(a, b, c), cross(a, b, d)
    d3, d4 = cross(c, d, a), cross(c, d, b)
    return d1 * d2 <= 0 and d3 * d4 <= 0


def inside(c, p):
    hit = False
    for i in range(len(c)):
        a, b = c[i], c[(i + 1) % len(c)]
        if (a[1] > p[1]) != (b[1] > p[1]) and p[0] < a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (
                b[1] - a[1]):
            hit = not hit
    return hit


def check(contours):
    edges = []
    for k, c in enumerate(contours):
        for i in range(len(c)):
            edges.append((k, i, c[i], c[(i + 1) % len(c)]))
    for m in range(len(edges)):
        for n in range(m + 1, len(edges)):
            k1, i1, a, b = edges[m]
            k2, i2, c, d = edges[n]
            if k1 == k2 and (abs(i1 - i2) <= 1 or abs(i1 - i2) == len(contours[k1]) - 1):
                continue
            assert not segments_touch(a, b, c, d), (edges[m], edges[n])
    assert area(contours[0]) > 0
    for k, hole in enumerate(contours[1:], 1):
        assert area(hole) < 0, k
        assert all(inside(contours[0], p) for p in hole), k
        for other in contours[1:]:
            if other is not hole:
                assert not any(inside(other, p) for p in hole), k
    assert len(contours) == 8
    assert [len(c) for c in contours] == [305, 43, 100, 49, 94, 24, 19, 58]
    assert sum(len(c) for c in contours) == 692


def main():
    contours = [blob(OUTER_POINTS, (0, 0), 1, 0, outer_radius)]
    for n, centre, radius, lobes in HOLES:
        contours.append(list(reversed(blob(n, centre, radius, lobes))))
    contours = stretch(contours)
    check(contours)
    text = "[" + ", ".join("[" + ", ".join("[%g, %g]" % p for p in c) + "]" for c in contours) + "]"
    lines = [""]
    for word in text.split(" "):
        if lines[-1] and len(lines[-1]) + len(word) > 86:
            lines.append("")
        lines[-1] += word + " "
    body = "\n".join('        "%s"' % line for line in lines)
    path = os.path.join(os.path.dirname(__file__), "..", "src", "benchmarks", "PolygonSample.cpp")
    with open(path, "w") as f:
        f.write('#include "benchmarks/Benchmarks.h"\n\nnamespace benchmarks\n{\n\n')
        f.write("// Written by scripts/make-polygon-sample.py.\n")
        f.write("const char* PolygonSampleCode()\n{\n    return\n")
        f.write(body.rstrip()[:-2].rstrip() + '";\n}\n\n} // namespace benchmarks\n')
    subprocess.run(["clang-format", "-i", path], check=True)

if __name__ == "__main__":
    main()
