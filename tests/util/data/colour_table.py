# Expected colour conversions for ColorTest.cpp, computed with Python's colorsys.
# Inputs are rounded to single precision first, as the code under test sees them.
import colorsys
import struct


def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


rgbs = [(1, 0, 0), (0, 0, 1), (1, 1, 0), (0.5, 0.5, 0.5), (0.25, 0.75, 0.5),
        (0.9375, 0.125, 0.375), (0.0625, 0.5, 0.8125), (0.2, 0.4, 0.6), (0.75, 0.25, 1.0),
        (0.8, 0.7, 0.1), (1, 1, 1), (0, 0, 0)]
print("RGB -> HSL, HSV")
for r, g, b in rgbs:
    r, g, b = f32(r), f32(g), f32(b)
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    h2, s2, v = colorsys.rgb_to_hsv(r, g, b)
    print("{{%.9g, %.9g, %.9g}, {%.9g, %.9g, %.9g}, {%.9g, %.9g, %.9g}}," %
          (r, g, b, h * 360, s, l, h2 * 360, s2, v))

hues = [(60, 1, .5), (120, 1, .5), (-300, 1, .5), (17.5, 0.75, 0.25), (200.25, 0.5, 0.625),
        (725, 0.25, 0.875), (300, 1, 0.75), (359.5, 0.6, 0.4)]
print("HSL -> RGB")
for h, s, l in hues:
    r, g, b = colorsys.hls_to_rgb((h / 360.0) % 1.0, f32(l), f32(s))
    print("{{%.9g, %.9g, %.9g}, {%.9g, %.9g, %.9g}}," % (h, s, l, r, g, b))

print("HSV -> RGB")
for h, s, v in [(-60, 1, 1), (360, 1, 1)] + hues[3:] + [(90, 0.5, 0.5)]:
    r, g, b = colorsys.hsv_to_rgb((h / 360.0) % 1.0, f32(s), f32(v))
    print("{{%.9g, %.9g, %.9g}, {%.9g, %.9g, %.9g}}," % (h, s, v, r, g, b))
