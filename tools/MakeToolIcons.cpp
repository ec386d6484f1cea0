// Draws the tools' icons into a texture directory:
//   vexo_maketoolicons TEXTURE_DIR
// writes one 32 x 32 RGBA PNG per entry of kIcons, TEXTURE_DIR/<name>.png, the picture that the
// pointer carries while the tool is active, the boolean operations' and the simulation
// switches' pictures, the scale tool's four cursors, white double-headed
// arrows drawn centred on the pointer ("arrow_" and the directions they join), and the pictures
// of the undo, redo, play and pause buttons. Each icon is a dark outline around a coloured figure
// on a transparent ground, bold enough to read at 16 GUI units. A picture is a function of the
// point in its square, x and y from -1 to 1 with y upward, answering the figure's colour there or
// nothing; the outline is the ring of samples just outside the figure, and each texel is the mean
// of 4 x 4 samples.
//
// A new icon is one function below and one row in kIcons.
#include "ImageTool.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using tools::Colour;
using tools::Paint;

const float kPi = 3.14159265358979f;
const int kSide = 32;
const int kSamples = 4;
// How far around a figure its outline reaches, in picture units (a texel and a half).
const float kOutline = 3.0f / kSide * 2 / 2;

const Paint kNone = {{0, 0, 0}, 0};
const Colour kBlue = {0.35f, 0.6f, 1};
const Colour kGreen = {0.4f, 0.85f, 0.4f};
const Colour kOrange = {1, 0.65f, 0.2f};
const Colour kYellow = {1, 0.9f, 0.3f};
const Colour kRed = {1, 0.4f, 0.35f};
const Colour kGrey = {0.8f, 0.8f, 0.8f};
const Colour kViolet = {0.75f, 0.5f, 1};
const Colour kOutlineColour = {0.1f, 0.1f, 0.1f};
const Colour kWhite = {1, 1, 1};

Paint Fill(const Colour& colour)
{
    return {colour, 1};
}

using Picture = Paint (*)(float x, float y);

struct IconJob
{
    const char* name;
    Picture picture;
};

float Radius(float x, float y)
{
    return std::hypot(x, y);
}

bool InDisc(float x, float y, float cx, float cy, float radius)
{
    return Radius(x - cx, y - cy) <= radius;
}

bool InRing(float x, float y, float cx, float cy, float inner, float outer)
{
    const float r = Radius(x - cx, y - cy);
    return r >= inner && r <= outer;
}

bool InBox(float x, float y, float x0, float y0, float x1, float y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// Within the half width of the segment from a to b.
bool OnSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return Radius(x - ax - t * dx, y - ay - t * dy) <= halfWidth;
}

// A filled triangle, its corners in either turning order.
bool InTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy)
{
    const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
    const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
    const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// An arrow from the centre out to the tip along the unit direction.
bool InArrow(float x, float y, float dx, float dy, float length)
{
    const float headBase = length - 0.35f;
    const float px = -dy, py = dx;
    return OnSegment(x, y, 0, 0, dx * headBase, dy * headBase, 0.1f) ||
           InTriangle(x, y, dx * length, dy * length, dx * headBase + px * 0.28f,
                      dy * headBase + py * 0.28f, dx * headBase - px * 0.28f,
                      dy * headBase - py * 0.28f);
}

bool InFourArrows(float x, float y, float length)
{
    return InArrow(x, y, 1, 0, length) || InArrow(x, y, -1, 0, length) ||
           InArrow(x, y, 0, 1, length) || InArrow(x, y, 0, -1, length);
}

// Four arrows out of a square middle.
Paint Move(float x, float y)
{
    return InFourArrows(x, y, 0.85f) || InBox(x, y, -0.22f, -0.22f, 0.22f, 0.22f) ? Fill(kBlue)
                                                                                  : kNone;
}

// A copy over its original, a step up and to the right.
Paint Clone(float x, float y)
{
    if (InBox(x, y, -0.3f, -0.3f, 0.75f, 0.75f))
        return InBox(x, y, -0.15f, -0.15f, 0.6f, 0.6f) ? Fill(kGreen) : Fill(kOutlineColour);
    return InBox(x, y, -0.75f, -0.75f, 0.3f, 0.3f) ? Fill(kGrey) : kNone;
}

// Three quarters of a circle ending in an arrow head.
Paint Rotate(float x, float y)
{
    const float angle = std::atan2(y, x);
    if (InRing(x, y, 0, 0, 0.45f, 0.68f) && !(angle > -kPi / 2 && angle < 0))
        return Fill(kOrange);
    return InTriangle(x, y, 0.28f, -0.56f, 0.56f, -0.2f, 0.85f, -0.56f) ? Fill(kOrange) : kNone;
}

// Four arrows around an open middle: the view slides every way.
Paint Pan(float x, float y)
{
    if (Radius(x, y) < 0.3f)
        return InDisc(x, y, 0, 0, 0.14f) ? Fill(kGrey) : kNone;
    return InFourArrows(x, y, 0.9f) ? Fill(kGrey) : kNone;
}

// A pencil across the square, its point down on the left.
Paint Sketch(float x, float y)
{
    if (OnSegment(x, y, -0.35f, -0.35f, 0.7f, 0.7f, 0.2f))
        return OnSegment(x, y, 0.55f, 0.55f, 0.7f, 0.7f, 0.2f) ? Fill(kRed) : Fill(kYellow);
    return InTriangle(x, y, -0.85f, -0.85f, -0.49f, -0.21f, -0.21f, -0.49f) ? Fill(kGrey) : kNone;
}

// A pentagon with its corners marked.
Paint Polygon(float x, float y)
{
    float corners[5][2];
    for (int i = 0; i < 5; ++i)
    {
        const float angle = kPi / 2 + 2 * kPi * i / 5;
        corners[i][0] = 0.75f * std::cos(angle);
        corners[i][1] = 0.75f * std::sin(angle) - 0.05f;
    }
    for (const auto& corner : corners)
        if (InDisc(x, y, corner[0], corner[1], 0.14f))
            return Fill(kOutlineColour);
    for (int i = 0; i < 5; ++i)
        if (InTriangle(x, y, 0, -0.05f, corners[i][0], corners[i][1], corners[(i + 1) % 5][0],
                       corners[(i + 1) % 5][1]))
            return Fill(kBlue);
    return kNone;
}

// A ball pulled along a line by the arrow.
Paint Drag(float x, float y)
{
    if (InDisc(x, y, -0.45f, -0.45f, 0.35f))
        return Fill(kRed);
    const float s = std::sqrt(0.5f);
    return InArrow(x + 0.1f, y + 0.1f, s, s, 1.05f) ? Fill(kGrey) : kNone;
}

// Ground: a line with hatching beneath.
Paint Plane(float x, float y)
{
    if (InBox(x, y, -0.9f, -0.05f, 0.9f, 0.15f))
        return Fill(kGreen);
    if (y < -0.05f && y > -0.8f && x > -0.9f && x < 0.9f)
    {
        const float band = std::fmod(x - y + 4, 0.45f);
        return band < 0.14f ? Fill(kGreen) : kNone;
    }
    return kNone;
}

Paint Circle(float x, float y)
{
    return InDisc(x, y, 0, 0, 0.72f) ? Fill(kOrange) : kNone;
}

// A wheel of ten teeth around a hole.
Paint Gears(float x, float y)
{
    const float r = Radius(x, y);
    if (r < 0.2f)
        return kNone;
    const float tooth = std::cos(10 * std::atan2(y, x));
    const float rim = tooth > 0.2f ? 0.82f : 0.6f;
    return r <= rim ? Fill(kGrey) : kNone;
}

Paint Box(float x, float y)
{
    return InBox(x, y, -0.65f, -0.65f, 0.65f, 0.65f) ? Fill(kBlue) : kNone;
}

// Three links on the diagonal, the middle one across the others.
Paint Chain(float x, float y)
{
    const float s = std::sqrt(0.5f);
    const float along = (x + y) * s, across = (y - x) * s;
    for (int i = -1; i <= 1; ++i)
    {
        const float u = along - i * 0.55f;
        const float v = across;
        const bool turned = i == 0;
        const float a = turned ? v : u, b = turned ? u : v;
        const float e = std::hypot(a / 0.42f, b / 0.24f);
        if (e <= 1 && e >= 0.45f)
            return Fill(kGrey);
    }
    return kNone;
}

// Two blocks welded by a cross over their seam.
Paint FixJoint(float x, float y)
{
    if (OnSegment(x, y, -0.3f, -0.3f, 0.3f, 0.3f, 0.1f) ||
        OnSegment(x, y, -0.3f, 0.3f, 0.3f, -0.3f, 0.1f))
        return Fill(kRed);
    if (InBox(x, y, -0.85f, -0.6f, -0.05f, 0.6f))
        return Fill(kBlue);
    return InBox(x, y, 0.05f, -0.6f, 0.85f, 0.6f) ? Fill(kGreen) : kNone;
}

// A pin through a ring on a bar.
Paint Hinge(float x, float y)
{
    if (InDisc(x, y, 0, 0, 0.16f))
        return Fill(kOutlineColour);
    if (InDisc(x, y, 0, 0, 0.45f))
        return Fill(kYellow);
    return OnSegment(x, y, 0.2f, 0.2f, 0.8f, 0.8f, 0.15f) ? Fill(kGrey) : kNone;
}

// A pen over the wavy trail it leaves.
Paint TracerIcon(float x, float y)
{
    if (InDisc(x, y, 0.45f, 0.45f, 0.3f))
        return InDisc(x, y, 0.45f, 0.45f, 0.12f) ? Fill(kOutlineColour) : Fill(kViolet);
    const float wave = -0.35f + 0.25f * std::sin((x + 0.9f) * 4.5f);
    return x > -0.9f && x < 0.3f && std::fabs(y - wave) < 0.09f ? Fill(kViolet) : kNone;
}

// A small square grown into a large one along the diagonal arrow.
Paint Scale(float x, float y)
{
    if (InBox(x, y, -0.85f, -0.85f, -0.3f, -0.3f))
        return Fill(kBlue);
    const float s = std::sqrt(0.5f);
    if (InArrow(x + 0.2f, y + 0.2f, s, s, 1.25f))
        return Fill(kOutlineColour);
    const bool frame =
        InBox(x, y, -0.85f, -0.85f, 0.85f, 0.85f) && !InBox(x, y, -0.72f, -0.72f, 0.72f, 0.72f);
    return frame ? Fill(kBlue) : kNone;
}

// A block split along a cutting line, its halves drawn apart.
Paint Cut(float x, float y)
{
    if (OnSegment(x, y, -0.9f, -0.75f, 0.9f, 0.75f, 0.06f))
        return Fill(kRed);
    const float side = y - x * 0.75f / 0.9f;
    if (side > 0.14f && InBox(x, y, -0.7f, -0.6f, 0.6f, 0.7f))
        return Fill(kOrange);
    if (side < -0.14f && InBox(x, y, -0.6f, -0.7f, 0.7f, 0.6f))
        return Fill(kOrange);
    return kNone;
}

// Two overlapping discs, their common part marked.
Paint CSG(float x, float y)
{
    const bool left = InDisc(x, y, -0.3f, 0, 0.55f);
    const bool right = InDisc(x, y, 0.3f, 0, 0.55f);
    if (left && right)
        return Fill(kYellow);
    return left || right ? Fill(kBlue) : kNone;
}

// The two discs of the boolean operations: the shape at the left, the tool shape at the right.
bool InLeftDisc(float x, float y)
{
    return InDisc(x, y, -0.3f, 0, 0.55f);
}

bool InRightDisc(float x, float y)
{
    return InDisc(x, y, 0.3f, 0, 0.55f);
}

// The tool shape's outline, thin, where nothing is filled.
bool OnRightRim(float x, float y)
{
    return InRing(x, y, 0.3f, 0, 0.49f, 0.55f);
}

// The shape split along the tool shape's outline, which shows red across it.
Paint CSGCut(float x, float y)
{
    if (OnRightRim(x, y))
        return InLeftDisc(x, y) ? Fill(kRed) : Fill(kGrey);
    return InLeftDisc(x, y) ? Fill(kBlue) : kNone;
}

// Only the common part is kept.
Paint CSGIntersection(float x, float y)
{
    if (InLeftDisc(x, y) && InRightDisc(x, y))
        return Fill(kBlue);
    const bool rim = InRing(x, y, -0.3f, 0, 0.49f, 0.55f) || OnRightRim(x, y);
    return rim ? Fill(kGrey) : kNone;
}

// The tool shape taken out of the shape.
Paint CSGDifference(float x, float y)
{
    if (InLeftDisc(x, y) && !InRightDisc(x, y))
        return Fill(kBlue);
    return OnRightRim(x, y) ? Fill(kGrey) : kNone;
}

// Both as one shape.
Paint CSGUnion(float x, float y)
{
    return InLeftDisc(x, y) || InRightDisc(x, y) ? Fill(kBlue) : kNone;
}

// A ball over the arrow it falls along.
Paint Gravity(float x, float y)
{
    if (InDisc(x, y, 0, 0.5f, 0.32f))
        return Fill(kOrange);
    return InArrow(x, y + 0.05f, 0, -1, 0.85f) ? Fill(kGrey) : kNone;
}

// Three gusts of wind, the middle one longest.
Paint Air(float x, float y)
{
    const float rows[3][3] = {{0.45f, -0.75f, 0.45f}, {0, -0.85f, 0.8f}, {-0.45f, -0.6f, 0.55f}};
    for (const auto& row : rows)
    {
        const float wave = row[0] + 0.1f * std::sin((x + 1) * 5);
        if (x > row[1] && x < row[2] && std::fabs(y - wave) < 0.08f)
            return Fill(kBlue);
    }
    return kNone;
}

// A round brush at the end of its broad stroke.
Paint Brush(float x, float y)
{
    if (InDisc(x, y, 0.45f, 0.35f, 0.4f))
        return Fill(kGreen);
    const float wave = -0.3f + 0.2f * std::sin((x + 0.8f) * 3.5f);
    return x > -0.85f && x < 0.45f && std::fabs(y - wave) < 0.2f ? Fill(kGreen) : kNone;
}

// An arrow each way along the unit direction, through the middle.
template <int dx, int dy> Paint DoubleArrow(float x, float y)
{
    const float length = std::hypot(float(dx), float(dy));
    const float ux = float(dx) / length, uy = float(dy) / length;
    return InArrow(x, y, ux, uy, 0.85f) || InArrow(x, y, -ux, -uy, 0.85f) ? Fill(kWhite) : kNone;
}

// A bold arrow along the row, pointing left (dir -1) or right (dir 1).
template <int dir> Paint HistoryArrow(float x, float y)
{
    const float ux = x * dir;
    if (InTriangle(ux, y, 0.85f, 0, 0.1f, 0.6f, 0.1f, -0.6f))
        return Fill(kBlue);
    return InBox(ux, y, -0.8f, -0.2f, 0.15f, 0.2f) ? Fill(kBlue) : kNone;
}

// A triangle pointing right.
Paint Play(float x, float y)
{
    return InTriangle(x, y, 0.75f, 0, -0.5f, 0.75f, -0.5f, -0.75f) ? Fill(kGreen) : kNone;
}

// Two upright bars.
Paint Pause(float x, float y)
{
    return InBox(x, y, -0.6f, -0.7f, -0.15f, 0.7f) || InBox(x, y, 0.15f, -0.7f, 0.6f, 0.7f)
               ? Fill(kYellow)
               : kNone;
}

const IconJob kIcons[] = {
    {"move", &Move},
    {"clone", &Clone},
    {"rotate", &Rotate},
    {"pan", &Pan},
    {"sketch", &Sketch},
    {"polygon", &Polygon},
    {"drag", &Drag},
    {"plane", &Plane},
    {"circle", &Circle},
    {"gears", &Gears},
    {"box", &Box},
    {"chain", &Chain},
    {"tool_fixjoint", &FixJoint},
    {"hinge", &Hinge},
    {"tool_tracer", &TracerIcon},
    {"scale", &Scale},
    {"cut", &Cut},
    {"csg", &CSG},
    {"brush", &Brush},
    {"csg_cut", &CSGCut},
    {"csg_intersection", &CSGIntersection},
    {"csg_difference", &CSGDifference},
    {"csg_union", &CSGUnion},
    {"gravity", &Gravity},
    {"air", &Air},
    {"arrow_north-west", &DoubleArrow<-1, 1>},
    {"arrow_north-south", &DoubleArrow<0, 1>},
    {"arrow_north-east", &DoubleArrow<1, 1>},
    {"arrow_west-east", &DoubleArrow<1, 0>},
    {"backward", &HistoryArrow<-1>},
    {"forward", &HistoryArrow<1>},
    {"play", &Play},
    {"pause", &Pause},
};

// The figure, or its outline just outside it, or nothing.
Paint Sample(Picture picture, float x, float y)
{
    const Paint paint = picture(x, y);
    if (paint.alpha > 0)
        return paint;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = 2 * kPi * i / 8;
        if (picture(x + kOutline * std::cos(angle), y + kOutline * std::sin(angle)).alpha > 0)
            return Fill(kOutlineColour);
    }
    return kNone;
}

// RGBA rows, top row first: each texel the mean colour of its covered samples.
std::vector<unsigned char> PaintIcon(Picture picture)
{
    return tools::PaintSupersampled(
        kSide, kSide, kSamples,
        [picture](float x, float y)
        { return Sample(picture, x / kSide * 2 - 1, 1 - y / kSide * 2); });
}

void WriteAll(const std::string& outputDir)
{
    for (const IconJob& job : kIcons)
        tools::WritePNG(outputDir + "/" + job.name + ".png", kSide, PaintIcon(job.picture));
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunImageTool(argc, argv, &WriteAll);
}
