// Draws the pictures of the shipped materials into a material directory:
//   vexo_makematerialimages MATERIAL_DIR
// writes MATERIAL_DIR/Wood.png, Steel.png, Rubber.png, Ice.png, Stone.png, Glass.png,
// Foam.png and Gold.png, each 64 x 64 RGBA: a rounded tile of the material's look (the
// ingot of gold on nothing), outlined a pixel and a half in a darker shade. A picture is a
// function of the point in pixels, x right and y down from the top-left corner; each texel is
// the mean of 4 x 4 samples. Grain, speckles and streaks come from a fixed integer hash, so
// every run draws the same pixels.
#include "ImageTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace
{

using tools::Colour;
using tools::Paint;

const int kSide = 64;
const int kSamples = 4;
const float kInset = 2;
const float kCornerRadius = 9;
const float kOutline = 1.5f;

const Paint kNone = {{0, 0, 0}, 0};

Colour Mix(const Colour& a, const Colour& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scaled(const Colour& c, float factor)
{
    return {std::min(1.0f, c.r * factor), std::min(1.0f, c.g * factor),
            std::min(1.0f, c.b * factor)};
}

// 0 to 1 from the lattice point, the same on every run.
float Hash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffffu) / float(0x1000000);
}

// Smooth noise over cells of the size: the hash at the corners, blended across the cell.
float ValueNoise(float x, float y, float cell, uint32_t seed)
{
    const float u = x / cell, v = y / cell;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const float fu = u - float(i), fv = v - float(j);
    const float su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
    const float top = Hash(i, j, seed) + (Hash(i + 1, j, seed) - Hash(i, j, seed)) * su;
    const float bottom =
        Hash(i, j + 1, seed) + (Hash(i + 1, j + 1, seed) - Hash(i, j + 1, seed)) * su;
    return top + (bottom - top) * sv;
}

// How far inside the rounded tile the point lies, in pixels; negative outside.
float TileDepth(float x, float y)
{
    const float half = kSide / 2.0f - kInset;
    const float dx = std::abs(x - kSide / 2.0f) - (half - kCornerRadius);
    const float dy = std::abs(y - kSide / 2.0f) - (half - kCornerRadius);
    const float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
    const float inside = std::min(std::max(dx, dy), 0.0f);
    return kCornerRadius - (outside + inside);
}

// The tile in the surface's colour at the point, its rim darker.
Paint Tile(float x, float y, Colour (*surface)(float, float), float alpha = 1)
{
    const float depth = TileDepth(x, y);
    if (depth < 0)
        return kNone;
    const Colour colour = surface(x, y);
    if (depth < kOutline)
        return {Scaled(colour, 0.45f), 1};
    return {colour, alpha};
}

// Rings around a centre off the tile, bent by noise.
Colour WoodSurface(float x, float y)
{
    const Colour light = {0.78f, 0.56f, 0.33f}, dark = {0.52f, 0.33f, 0.17f};
    const float r = std::hypot(x + 40, y - 90) + 6 * ValueNoise(x, y, 16, 1);
    const float ring = 0.5f + 0.5f * std::sin(r * 0.9f);
    return Mix(light, dark, ring * ring + 0.15f * ValueNoise(x, y, 3, 2));
}

// Brushed along x, lighter towards the top, with four rivets.
Colour SteelSurface(float x, float y)
{
    const Colour base = {0.62f, 0.66f, 0.72f};
    for (float cx : {12.0f, 52.0f})
        for (float cy : {12.0f, 52.0f})
        {
            const float d = std::hypot(x - cx, y - cy);
            if (d <= 3.5f)
                return Scaled(base, 1.35f - 0.12f * (y - cy + 3.5f));
            if (d <= 4.5f)
                return Scaled(base, 0.6f);
        }
    const float streak = ValueNoise(x, y * 8, 24, 3);
    return Scaled(base, 1.15f - 0.004f * y + 0.18f * (streak - 0.5f));
}

// Dark, with diagonal grooves of a tread.
Colour RubberSurface(float x, float y)
{
    const Colour base = {0.16f, 0.16f, 0.18f};
    const float along = std::fmod(x + y, 14.0f);
    if (along < 4)
        return Scaled(base, 0.5f);
    return Scaled(base, 1.1f + 0.3f * ValueNoise(x, y, 4, 4));
}

bool NearSegment(float x, float y, float ax, float ay, float bx, float by, float width)
{
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * vx), y - (ay + t * vy)) <= width;
}

// Pale blue, brighter to the upper left, crossed by white cracks.
Colour IceSurface(float x, float y)
{
    const Colour deep = {0.55f, 0.78f, 0.92f}, light = {0.86f, 0.95f, 1.0f};
    const Colour white = {1, 1, 1};
    if (NearSegment(x, y, 14, 10, 30, 34, 0.7f) || NearSegment(x, y, 30, 34, 26, 54, 0.7f) ||
        NearSegment(x, y, 30, 34, 52, 40, 0.7f))
        return white;
    return Mix(light, deep, (x + y) / (2.0f * kSide));
}

// Grey with light and dark speckles.
Colour StoneSurface(float x, float y)
{
    const Colour base = {0.5f, 0.5f, 0.48f};
    const float coarse = ValueNoise(x, y, 10, 5);
    const float fine = Hash(int(x * 0.5f), int(y * 0.5f), 6);
    float factor = 0.8f + 0.4f * coarse;
    if (fine > 0.93f)
        factor *= 1.4f;
    else if (fine < 0.07f)
        factor *= 0.6f;
    return Scaled(base, factor);
}

// Light blue; two glints across it stand out in white.
Colour GlassSurface(float x, float y)
{
    const Colour tint = {0.72f, 0.88f, 0.96f};
    const float across = x - y;
    if ((across > 4 && across < 10) || (across > 14 && across < 16))
        return {1, 1, 1};
    return tint;
}

// Glass lets the sky through except at its rim and glints.
Paint GlassTile(float x, float y)
{
    Paint paint = Tile(x, y, &GlassSurface, 0.45f);
    const float across = x - y;
    if (paint.alpha > 0 && ((across > 4 && across < 10) || (across > 14 && across < 16)))
        paint.alpha = 0.9f;
    return paint;
}

// Pale yellow with round pores, darker inside.
Colour FoamSurface(float x, float y)
{
    const Colour base = {0.96f, 0.88f, 0.55f};
    const int cell = 10;
    const int i = int(std::floor(x / cell)), j = int(std::floor(y / cell));
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di)
        {
            const float cx = (float(i + di) + Hash(i + di, j + dj, 7)) * cell;
            const float cy = (float(j + dj) + Hash(i + di, j + dj, 8)) * cell;
            const float radius = 1.5f + 2.5f * Hash(i + di, j + dj, 9);
            if (std::hypot(x - cx, y - cy) <= radius)
                return Scaled(base, 0.75f);
        }
    return base;
}

Colour GoldSurface(float x, float y)
{
    const Colour deep = {0.8f, 0.58f, 0.12f}, light = {1.0f, 0.86f, 0.38f};
    return Mix(light, deep, (y - 18) / 30 + 0.1f * std::sin(x * 0.2f));
}

// An ingot: a trapezoid, its top face lighter, outlined.
Paint GoldIngot(float x, float y)
{
    const float top = 18, bottom = 48;
    if (y < top - kOutline || y > bottom + kOutline)
        return kNone;
    const float t = std::clamp((y - top) / (bottom - top), 0.0f, 1.0f);
    const float halfWidth = 18 + 10 * t;
    const float fromEdge = halfWidth - std::abs(x - kSide / 2.0f);
    if (fromEdge < -kOutline)
        return kNone;
    const Colour colour = GoldSurface(x, y);
    if (fromEdge < 0 || y < top || y > bottom)
        return {Scaled(colour, 0.45f), 1};
    if (y < top + 8 && fromEdge > 8 - (y - top))
        return {Scaled(colour, 1.2f), 1};
    return {colour, 1};
}

// A material's picture: the tile of its surface, or a picture of its own.
const struct
{
    const char* name;
    Colour (*surface)(float x, float y);
    Paint (*picture)(float x, float y);
} kMaterials[] = {
    {"Wood", &WoodSurface, nullptr},     {"Steel", &SteelSurface, nullptr},
    {"Rubber", &RubberSurface, nullptr}, {"Ice", &IceSurface, nullptr},
    {"Stone", &StoneSurface, nullptr},   {"Glass", nullptr, &GlassTile},
    {"Foam", &FoamSurface, nullptr},     {"Gold", nullptr, &GoldIngot},
};

void WriteAll(const std::string& outputDir)
{
    for (const auto& material : kMaterials)
    {
        Colour (*surface)(float, float) = material.surface;
        const std::function<Paint(float, float)> picture =
            material.picture ? std::function<Paint(float, float)>(material.picture)
                             : [surface](float x, float y) { return Tile(x, y, surface); };
        tools::WritePNG(outputDir + "/" + material.name + ".png", kSide,
                        tools::PaintSupersampled(kSide, kSide, kSamples, picture));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunImageTool(argc, argv, &WriteAll);
}
