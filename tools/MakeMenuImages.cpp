// Draws the menu bar's pictures and the logos into a texture directory:
//   vexo_makemenuimages TEXTURE_DIR
// writes TEXTURE_DIR/down_arrow.png (16 x 16, the arrow of a menu that drops down),
// TEXTURE_DIR/logos/tarnelo_vexo_edition_16px.png (the product's emblem and word mark, 16
// pixels tall, for the menu bar), TEXTURE_DIR/logos/tarnelo_vexo_edition_stacked.png (the same
// stacked with the edition's name, for the splash screen) and TEXTURE_DIR/logos/orvanix.png
// (the maker's mark), all RGBA. A picture is a function of the point in pixels, x right and y
// down from the top-left corner, answering its colour there or nothing; white figures get a
// dark outline a pixel wide, and each texel is the mean of 4 x 4 samples. Letters come from a
// 5 x 7 block font of the few letters the names need.
#include "ImageTool.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using tools::Colour;
using tools::Paint;

const int kSamples = 4;

const Paint kNone = {{0, 0, 0}, 0};
const Colour kWhite = {1, 1, 1};
const Colour kBlue = {0.3f, 0.55f, 1};
const Colour kOrange = {1, 0.6f, 0.15f};
const Colour kTeal = {0.25f, 0.8f, 0.7f};
const Colour kOutlineColour = {0.08f, 0.08f, 0.1f};

using Picture = std::function<Paint(float x, float y)>;

struct Glyph
{
    char letter;
    const char* rows[7];
};

const Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
};

const int kGlyphColumns = 5;
const int kGlyphRows = 7;
// A letter and the gap after it, in cells.
const int kAdvance = kGlyphColumns + 1;

const Glyph* FindGlyph(char letter)
{
    for (const Glyph& glyph : kGlyphs)
        if (glyph.letter == letter)
            return &glyph;
    return nullptr;
}

float TextWidth(const std::string& text, float cell)
{
    return (float(text.size()) * kAdvance - 1) * cell;
}

// The text's letters, cells of the given side, its top-left corner at (left, top); a blank
// or a letter outside the font leaves its place empty.
bool InText(float x, float y, const std::string& text, float left, float top, float cell)
{
    const float column = std::floor((x - left) / cell);
    const float row = std::floor((y - top) / cell);
    if (column < 0 || row < 0 || row >= kGlyphRows)
        return false;
    const size_t letter = size_t(column) / kAdvance;
    const int inLetter = int(column) % kAdvance;
    if (letter >= text.size() || inLetter >= kGlyphColumns)
        return false;
    const Glyph* glyph = FindGlyph(text[letter]);
    return glyph && glyph->rows[int(row)][inLetter] == '#';
}

bool InDisc(float x, float y, float cx, float cy, float radius)
{
    return std::hypot(x - cx, y - cy) <= radius;
}

// A square of the half side turned by the angle about its centre.
bool InTurnedSquare(float x, float y, float cx, float cy, float half, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float u = (x - cx) * c + (y - cy) * s;
    const float v = -(x - cx) * s + (y - cy) * c;
    return std::abs(u) <= half && std::abs(v) <= half;
}

// The product's emblem in a square of the side: a tilted orange box resting on a blue ball.
Paint Emblem(float x, float y, float left, float top, float side)
{
    const float u = (x - left) / side, v = (y - top) / side;
    if (InTurnedSquare(u, v, 0.38f, 0.33f, 0.2f, 0.5f))
        return {kOrange, 1};
    if (InDisc(u, v, 0.58f, 0.68f, 0.3f))
        return {kBlue, 1};
    return kNone;
}

// The maker's emblem in a square of the side: a ring with a moon on it.
Paint MakerEmblem(float x, float y, float left, float top, float side)
{
    const float u = (x - left) / side, v = (y - top) / side;
    if (InDisc(u, v, 0.78f, 0.3f, 0.14f))
        return {kOrange, 1};
    const float r = std::hypot(u - 0.5f, v - 0.5f);
    if (r >= 0.3f && r <= 0.44f)
        return {kTeal, 1};
    return kNone;
}

// White text gets its outline from the samples around it.
Paint WithOutline(const std::function<bool(float, float)>& inText, float x, float y)
{
    if (inText(x, y))
        return {kWhite, 1};
    for (int k = 0; k < 8; ++k)
    {
        const float angle = float(k) * 0.785398f;
        if (inText(x + std::cos(angle), y + std::sin(angle)))
            return {kOutlineColour, 1};
    }
    return kNone;
}

// The arrow of a drop-down: a white triangle pointing down, outlined.
Paint DownArrow(float x, float y)
{
    const auto inArrow = [](float px, float py)
    {
        if (py < 5 || py > 11.5f)
            return false;
        const float half = (11.5f - py) * 5.5f / 6.5f;
        return std::abs(px - 8) <= half;
    };
    return WithOutline(inArrow, x, y);
}

Paint WordMark16(float x, float y)
{
    const Paint emblem = Emblem(x, y, 0, 0, 16);
    if (emblem.alpha > 0)
        return emblem;
    return WithOutline([](float px, float py) { return InText(px, py, "VEXO", 19, 1, 2); }, x, y);
}

const int kStackedWidth = 192;
const int kStackedHeight = 144;

Paint WordMarkStacked(float x, float y)
{
    const Paint emblem = Emblem(x, y, (kStackedWidth - 64) / 2.0f, 4, 64);
    if (emblem.alpha > 0)
        return emblem;
    const auto inText = [](float px, float py)
    {
        return InText(px, py, "VEXO", (kStackedWidth - TextWidth("VEXO", 6)) / 2, 76, 6) ||
               InText(px, py, "TARNELO EDITION",
                      std::floor((kStackedWidth - TextWidth("TARNELO EDITION", 2)) / 2), 126, 2);
    };
    return WithOutline(inText, x, y);
}

Paint MakerMark(float x, float y)
{
    const Paint emblem = MakerEmblem(x, y, 2, 2, 28);
    if (emblem.alpha > 0)
        return emblem;
    return WithOutline([](float px, float py) { return InText(px, py, "ORVANIX", 36, 9, 2); }, x,
                       y);
}

struct ImageJob
{
    const char* name;
    int width;
    int height;
    Paint (*picture)(float x, float y);
};

const ImageJob kImages[] = {
    {"down_arrow", 16, 16, &DownArrow},
    {"logos/tarnelo_vexo_edition_16px", 68, 16, &WordMark16},
    {"logos/tarnelo_vexo_edition_stacked", kStackedWidth, kStackedHeight, &WordMarkStacked},
    {"logos/orvanix", 124, 32, &MakerMark},
};

void WriteAll(const std::string& outputDir)
{
    std::filesystem::create_directories(outputDir + "/logos");
    for (const ImageJob& job : kImages)
        tools::WritePNG(outputDir + "/" + job.name + ".png", job.width, job.height,
                        tools::PaintSupersampled(job.width, job.height, kSamples, job.picture));
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunImageTool(argc, argv, &WriteAll);
}
