// Draws the GUI's own images into a texture directory:
//   vexo_makeborders TEXTURE_DIR
// writes TEXTURE_DIR/gui/4px.png (16 x 16) and TEXTURE_DIR/gui/2px.png (8 x 8), the standard
// borders, TEXTURE_DIR/mouse.png (32 x 32), the arrow cursor, and the 16 x 16 state pictures
// TEXTURE_DIR/gui/checkbox-off.png, checkbox-on.png, checkbox-unknown.png, radio-off.png,
// radio-on.png, close.png, minimize.png and showgroup.png: white shapes on transparent white
// (box, ticked box, box with a dash, ring, ring with a dot, the windows' close cross, a bar at
// the foot, four corners around a dot) whose alpha is the share of each
// texel they cover; and TEXTURE_DIR/blank.png (16 x 16), white and fully transparent, the
// clouds' picture when there is none and the empty icon; all RGBA. A border cuts its image at the
// quarter lines: the outer quarter on each side is its frame, opaque, with a darker outermost line
// and a slight fall-off inwards; the middle half fills the inside, translucent. Every texel is grey
// or white so that the GUI's background colour, multiplied in, decides the colour. A texel depends
// only on its distance from the nearest edge, so the image reads the same from the top and from the
// bottom. The arrow's tip, its hot spot, is the top-left pixel: a white arrow with a black outline
// on transparent texels, every texel fully opaque or fully transparent, since the system cursor is
// built from it with only black, white and transparent.
#include "ImageTool.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

const unsigned char kEdgeLine = 208;
const unsigned char kFallOff = 8;
const unsigned char kInsideAlpha = 176;

// Paints a square image of the given side: RGBA rows, top row first.
using Painter = std::vector<unsigned char> (*)(int side);

struct ImageJob
{
    const char* path;
    int side;
    Painter paint;
};

std::vector<unsigned char> PaintBorder(int side)
{
    const int quarter = side / 4;
    std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const int depth = std::min({x, y, side - 1 - x, side - 1 - y});
            unsigned char grey = 255, alpha = 255;
            if (depth == 0)
                grey = kEdgeLine;
            else if (depth < quarter)
                grey = static_cast<unsigned char>(255 - kFallOff * (depth - 1));
            else
                alpha = kInsideAlpha;
            unsigned char* pixel = &pixels[(size_t(y) * size_t(side) + size_t(x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = alpha;
        }
    return pixels;
}

// The arrow's outline, in pixels from the tip, clockwise.
const double kArrow[][2] = {{0, 0}, {18, 18}, {11, 18}, {15, 27}, {11, 29}, {7, 20}, {0, 26}};

// Even-odd rule at the pixel's centre.
bool InArrow(double x, double y)
{
    const int count = int(sizeof(kArrow) / sizeof(kArrow[0]));
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const double xi = kArrow[i][0], yi = kArrow[i][1];
        const double xj = kArrow[j][0], yj = kArrow[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The tip pixel is forced into the arrow, so that the hot spot is on the picture.
bool ArrowCovers(int x, int y, int side)
{
    if (x < 0 || y < 0 || x >= side || y >= side)
        return false;
    return (x == 0 && y == 0) || InArrow(x + 0.5, y + 0.5);
}

// Covered texels next to an uncovered one (or the image edge) form the black outline.
std::vector<unsigned char> PaintArrow(int side)
{
    std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            if (!ArrowCovers(x, y, side))
                continue;
            const bool edge = !ArrowCovers(x - 1, y, side) || !ArrowCovers(x + 1, y, side) ||
                              !ArrowCovers(x, y - 1, side) || !ArrowCovers(x, y + 1, side);
            unsigned char* pixel = &pixels[(size_t(y) * size_t(side) + size_t(x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = edge ? 0 : 255;
            pixel[3] = 255;
        }
    return pixels;
}

// Samples per texel along each axis.
const int kSamples = 4;
// The pictures' centre, and the half sides and radii of their outlines (1.5 texels thick).
const float kCentre = 8;
const float kOuter = 6;
const float kInner = 4.5f;

using Shape = bool (*)(float x, float y);

float DistanceToSegment(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

bool Box(float x, float y)
{
    const float d = std::max(std::fabs(x - kCentre), std::fabs(y - kCentre));
    return d <= kOuter && d > kInner;
}

// Rows run downward: the tick's short stroke falls to its foot, the long one rises to the right.
bool TickedBox(float x, float y)
{
    const float d = std::min(DistanceToSegment(x, y, 5, 8, 7.25f, 10.5f),
                             DistanceToSegment(x, y, 7.25f, 10.5f, 11, 5.5f));
    return Box(x, y) || d <= 0.9f;
}

bool DashedBox(float x, float y)
{
    return Box(x, y) || (std::fabs(x - kCentre) <= 3 && std::fabs(y - kCentre) <= 0.9f);
}

bool Ring(float x, float y)
{
    const float r = std::hypot(x - kCentre, y - kCentre);
    return r <= kOuter && r > kInner;
}

bool DottedRing(float x, float y)
{
    return Ring(x, y) || std::hypot(x - kCentre, y - kCentre) <= 2.5f;
}

// Two crossed strokes, thick enough to read when drawn at 14 x 14.
bool Cross(float x, float y)
{
    const float d =
        std::min(DistanceToSegment(x, y, 4, 4, 12, 12), DistanceToSegment(x, y, 12, 4, 4, 12));
    return d <= 1.25f;
}

// A bar along the foot: the window folds down to its title.
bool Bar(float x, float y)
{
    return std::fabs(x - kCentre) <= 4 && std::fabs(y - 11.5f) <= 1.25f;
}

// The corners of a box framing a dot: what the window's group covers.
bool FramedDot(float x, float y)
{
    const bool corner = std::fabs(x - kCentre) >= 2.5f && std::fabs(y - kCentre) >= 2.5f;
    return (Box(x, y) && corner) || std::hypot(x - kCentre, y - kCentre) <= 2;
}

// RGBA rows, top row first; white throughout, so that filtering never darkens an edge.
std::vector<unsigned char> PaintPicture(int side, Shape shape)
{
    std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            int covered = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i)
                    covered += shape(float(x) + (float(i) + 0.5f) / kSamples,
                                     float(y) + (float(j) + 0.5f) / kSamples);
            pixels[(size_t(y) * size_t(side) + size_t(x)) * 4 + 3] = static_cast<unsigned char>(
                (covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
    return pixels;
}

std::vector<unsigned char> PaintBlank(int side)
{
    std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4, 255);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0;
    return pixels;
}

template <Shape shape> std::vector<unsigned char> PaintShape(int side)
{
    return PaintPicture(side, shape);
}

const ImageJob kImages[] = {
    {"gui/4px.png", 16, &PaintBorder},
    {"gui/2px.png", 8, &PaintBorder},
    {"mouse.png", 32, &PaintArrow},
    {"gui/checkbox-off.png", 16, &PaintShape<Box>},
    {"gui/checkbox-on.png", 16, &PaintShape<TickedBox>},
    {"gui/checkbox-unknown.png", 16, &PaintShape<DashedBox>},
    {"gui/radio-off.png", 16, &PaintShape<Ring>},
    {"gui/radio-on.png", 16, &PaintShape<DottedRing>},
    {"gui/close.png", 16, &PaintShape<Cross>},
    {"gui/minimize.png", 16, &PaintShape<Bar>},
    {"gui/showgroup.png", 16, &PaintShape<FramedDot>},
    {"blank.png", 16, &PaintBlank},
};

void WriteAll(const std::string& outputDir)
{
    std::filesystem::create_directories(outputDir + "/gui");
    for (const ImageJob& job : kImages)
        tools::WritePNG(outputDir + "/" + job.path, job.side, job.paint(job.side));
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunImageTool(argc, argv, &WriteAll);
}
