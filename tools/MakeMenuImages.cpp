// Draws the menus' pictures and the logos into a texture directory:
//   vexo_makemenuimages TEXTURE_DIR [LANGUAGE_DIR]
// writes TEXTURE_DIR/down_arrow.png (16 x 16, the arrow of a menu that drops down),
// TEXTURE_DIR/rightarrow.png (16 x 16, the arrow of a menu entry that opens beside itself),
// the 16 x 16 icons of the background menu's entries TEXTURE_DIR/zoom2scene.png,
// TEXTURE_DIR/center.png, TEXTURE_DIR/import_vexolet.png and TEXTURE_DIR/color.png, those of
// the entity menu's entries TEXTURE_DIR/erase.png, TEXTURE_DIR/mirror.png,
// TEXTURE_DIR/water.png, TEXTURE_DIR/springmenu.png, TEXTURE_DIR/hingemenu.png,
// TEXTURE_DIR/lasermenu.png and TEXTURE_DIR/info.png, those of the selection menu's entries
// TEXTURE_DIR/save.png, TEXTURE_DIR/tool_spring.png and TEXTURE_DIR/tool_laserpen.png, that
// of the water menu's erase button TEXTURE_DIR/erasewater.png, those of the geometry actions
// TEXTURE_DIR/glue.png, TEXTURE_DIR/loosen.png, TEXTURE_DIR/liquify.png,
// TEXTURE_DIR/gearify.png, TEXTURE_DIR/2circle.png and TEXTURE_DIR/2box.png, the 32 x 32 pan
// and zoom handles TEXTURE_DIR/navigator.png and TEXTURE_DIR/zoom.png, the File menu's 16 x 16
// TEXTURE_DIR/open.png, TEXTURE_DIR/clear.png, TEXTURE_DIR/new.png,
// TEXTURE_DIR/fullscreen.png, TEXTURE_DIR/url.png and TEXTURE_DIR/exit.png,
// TEXTURE_DIR/logos/tarnelo_vexo_edition_16px.png (the product's emblem and word mark, 16
// pixels tall, for the menu bar), TEXTURE_DIR/logos/tarnelo_vexo_edition_stacked.png (the same
// stacked with the edition's name, for the splash screen) and TEXTURE_DIR/logos/orvanix.png
// (the maker's mark), and with LANGUAGE_DIR the flag LANGUAGE_DIR/English.png (24 x 16), all
// RGBA. A picture is a function of the point in pixels, x right and y down from the top-left
// corner, answering its colour there or nothing; white figures get a dark outline a pixel wide, and
// each texel is the mean of 4 x 4 samples. Letters come from a 5 x 7 block font of the few letters
// the names need.
#include "ImageTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
const Colour kGreen = {0.3f, 1, 0.3f};
const Colour kRed = {1, 0.25f, 0.2f};
const Colour kWater = {0.2f, 0.45f, 1};
const Colour kGrey = {0.6f, 0.6f, 0.65f};
const Colour kYellow = {1, 0.9f, 0.3f};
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

// A figure, white unless told otherwise, gets its outline from the samples around it.
Paint WithOutline(const std::function<bool(float, float)>& inText, float x, float y,
                  const Colour& colour = kWhite)
{
    if (inText(x, y))
        return {colour, 1};
    for (int k = 0; k < 8; ++k)
    {
        const float angle = float(k) * 0.785398f;
        if (inText(x + std::cos(angle), y + std::sin(angle)))
            return {kOutlineColour, 1};
    }
    return kNone;
}

// A triangle pointing down, wide at y 5 and its tip at y 11.5, centred on x 8.
bool InDownArrow(float x, float y)
{
    if (y < 5 || y > 11.5f)
        return false;
    const float half = (11.5f - y) * 5.5f / 6.5f;
    return std::abs(x - 8) <= half;
}

// The arrow of a drop-down: a white triangle pointing down, outlined.
Paint DownArrow(float x, float y)
{
    return WithOutline(&InDownArrow, x, y);
}

// The arrow of a menu entry: the same triangle turned to point right.
Paint RightArrow(float x, float y)
{
    return WithOutline([](float px, float py) { return InDownArrow(py, px); }, x, y);
}

// The emblem framed by four white corners: the whole scene in view.
Paint ZoomToScene(float x, float y)
{
    const Paint emblem = Emblem(x, y, 4, 4, 8);
    if (emblem.alpha > 0)
        return emblem;
    const auto inCorners = [](float px, float py)
    {
        const float u = std::abs(px - 8), v = std::abs(py - 8);
        const bool onEdge = (u >= 5 && u <= 6.5f && v >= 2.5f && v <= 6.5f) ||
                            (v >= 5 && v <= 6.5f && u >= 2.5f && u <= 6.5f);
        return onEdge;
    };
    return WithOutline(inCorners, x, y);
}

// A white ring around a dot: the view's centre.
Paint Centre(float x, float y)
{
    const auto inTarget = [](float px, float py)
    {
        const float r = std::hypot(px - 8, py - 8);
        return r <= 1.75f || (r >= 4 && r <= 5.5f);
    };
    return WithOutline(inTarget, x, y);
}

// The emblem with a green plus above its right: a saved group added to the scene.
Paint ImportVexolet(float x, float y)
{
    const auto inPlus = [](float px, float py)
    {
        const float u = std::abs(px - 11.5f), v = std::abs(py - 4.5f);
        return (u <= 1 && v <= 3.5f) || (v <= 1 && u <= 3.5f);
    };
    const Paint plus = WithOutline(inPlus, x, y, kGreen);
    if (plus.alpha > 0)
        return plus;
    return Emblem(x, y, 0, 4, 12);
}

// Red, green and blue of the hue (in turns) at full value and the saturation.
Colour FromHue(float hue, float saturation)
{
    const auto channel = [&](float offset)
    {
        const float k = std::fmod(offset + hue * 6, 6.0f);
        const float ramp = std::clamp(std::min(k, 4 - k), 0.0f, 1.0f);
        return 1 - saturation * ramp;
    };
    return {channel(5), channel(3), channel(1)};
}

// A colour wheel, the hue round and white at the centre, outlined.
Paint ColourWheel(float x, float y)
{
    const float r = std::hypot(x - 8, y - 8);
    if (r > 7.5f)
        return kNone;
    if (r > 6.5f)
        return {kOutlineColour, 1};
    const float turns = std::atan2(y - 8, x - 8) / 6.2831853f + 0.5f;
    return {FromHue(turns, r / 6.5f), 1};
}

// Whether the point lies within the half width of the segment from a to b.
bool NearSegment(float x, float y, float ax, float ay, float bx, float by, float half)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) <= half;
}

// A red cross: what is selected goes away.
Paint Erase(float x, float y)
{
    const auto inCross = [](float px, float py)
    {
        return NearSegment(px, py, 3.5f, 3.5f, 12.5f, 12.5f, 1.25f) ||
               NearSegment(px, py, 12.5f, 3.5f, 3.5f, 12.5f, 1.25f);
    };
    return WithOutline(inCross, x, y, kRed);
}

// An orange triangle and its white mirror image either side of a grey axis.
Paint Mirror(float x, float y)
{
    if (std::abs(x - 8) <= 0.5f && y >= 1.5f && y <= 14.5f)
        return {kGrey, 1};
    const auto inLeft = [](float px, float py)
    { return px >= 1.5f && px <= 6.5f && py <= 13 && py >= 13 - (px - 1.5f) * 1.8f; };
    const auto inRight = [&](float px, float py) { return inLeft(16 - px, py); };
    const Paint left = WithOutline(inLeft, x, y, kOrange);
    if (left.alpha > 0)
        return left;
    return WithOutline(inRight, x, y);
}

// A blue drop, round below and pointed above.
Paint Water(float x, float y)
{
    const auto inDrop = [](float px, float py)
    {
        if (InDisc(px, py, 8, 10, 4))
            return true;
        // The point narrows linearly from the disc's width at y 10 to nothing at y 2.
        return py >= 2 && py <= 10 && std::abs(px - 8) <= (py - 2) * 0.5f;
    };
    return WithOutline(inDrop, x, y, kWater);
}

// The water drop, moved up and left, with a small red cross over its lower right.
Paint EraseWater(float x, float y)
{
    const auto inCross = [](float px, float py)
    {
        return NearSegment(px, py, 9.5f, 9.5f, 14, 14, 1) ||
               NearSegment(px, py, 14, 9.5f, 9.5f, 14, 1);
    };
    const Paint cross = WithOutline(inCross, x, y, kRed);
    return cross.alpha > 0 ? cross : Water(x + 1.5f, y + 1);
}

// A white zigzag between two grey end plates.
Paint SpringCoil(float x, float y)
{
    if ((y >= 1.5f && y <= 3) || (y >= 13 && y <= 14.5f))
        return std::abs(x - 8) <= 4 ? Paint{kGrey, 1} : kNone;
    const auto inZigzag = [](float px, float py)
    {
        const float ys[] = {3, 4.7f, 6.4f, 8.1f, 9.8f, 11.5f, 13};
        for (int i = 0; i + 1 < 7; ++i)
        {
            const float ax = i == 0 ? 8 : (i % 2 ? 12 : 4);
            const float bx = i + 1 == 6 ? 8 : (i % 2 ? 4 : 12);
            if (NearSegment(px, py, ax, ys[i], bx, ys[i + 1], 0.9f))
                return true;
        }
        return false;
    };
    return WithOutline(inZigzag, x, y);
}

// Two orange bars joined by a white ring with a dot: a hinge.
Paint HingeJoint(float x, float y)
{
    const auto inRing = [](float px, float py)
    {
        const float r = std::hypot(px - 8, py - 8);
        return r <= 1.25f || (r >= 2.5f && r <= 3.75f);
    };
    const Paint ring = WithOutline(inRing, x, y);
    if (ring.alpha > 0)
        return ring;
    if (NearSegment(x, y, 1.5f, 14, 6, 9.5f, 1.5f) || NearSegment(x, y, 10, 6.5f, 14.5f, 2, 1.5f))
        return {kOrange, 1};
    return kNone;
}

// A grey pen sending a red beam to the right.
Paint LaserPen(float x, float y)
{
    if (x >= 2 && x <= 8 && std::abs(y - 8) <= 2)
        return {kGrey, 1};
    if (x >= 8 && x <= 15 && std::abs(y - 8) <= 0.75f)
        return {kRed, 1};
    const auto inBody = [](float px, float py)
    { return px >= 2 && px <= 8 && std::abs(py - 8) <= 2; };
    return WithOutline(inBody, x, y, kGrey);
}

// A white "i" on a blue disc.
Paint Info(float x, float y)
{
    const float r = std::hypot(x - 8, y - 8);
    if (r > 7.5f)
        return kNone;
    if (InDisc(x, y, 8, 4.5f, 1.25f) || (std::abs(x - 8) <= 1.1f && y >= 6.75f && y <= 12.5f))
        return {kWhite, 1};
    if (r > 6.75f)
        return {kOutlineColour, 1};
    return {kBlue, 1};
}

// A blue disk case with a grey slide at the top and a white label below: keep as a file.
Paint Save(float x, float y)
{
    const auto inCase = [](float px, float py)
    { return px >= 2.5f && px <= 13.5f && py >= 2.5f && py <= 13.5f && px + py <= 24.5f; };
    if (!inCase(x, y))
        return WithOutline(inCase, x, y, kBlue);
    if (x >= 5 && x <= 10.5f && y >= 2.5f && y <= 6)
        return x >= 8.5f && x <= 9.75f && y >= 3.25f && y <= 5.25f ? Paint{kBlue, 1}
                                                                   : Paint{kGrey, 1};
    if (x >= 4.5f && x <= 11.5f && y >= 8.5f && y <= 13.5f)
        return {kWhite, 1};
    return {kBlue, 1};
}

// An orange block on the left tied by a white zigzag to a blue ball on the right.
Paint SpringBetween(float x, float y)
{
    if (x >= 1 && x <= 4 && y >= 4.5f && y <= 11.5f)
        return {kOrange, 1};
    if (InDisc(x, y, 12.75f, 8, 2.5f))
        return {kBlue, 1};
    const auto inZigzag = [](float px, float py)
    {
        const float xs[] = {4, 5.25f, 7.25f, 9.25f, 10.5f};
        const float ys[] = {8, 4.5f, 11.5f, 4.5f, 8};
        for (int i = 0; i + 1 < 5; ++i)
            if (NearSegment(px, py, xs[i], ys[i], xs[i + 1], ys[i + 1], 0.7f))
                return true;
        return false;
    };
    return WithOutline(inZigzag, x, y);
}

// A grey pen lying from the lower left, its red beam running on to a yellow spark above right.
Paint LaserPenTilted(float x, float y)
{
    if (InDisc(x, y, 13.5f, 2.5f, 1.75f))
        return {kYellow, 1};
    if (NearSegment(x, y, 7.5f, 8.5f, 13.5f, 2.5f, 0.6f))
        return {kRed, 1};
    const auto inBody = [](float px, float py)
    { return NearSegment(px, py, 2.5f, 13.5f, 7, 9, 1.75f); };
    return WithOutline(inBody, x, y, kGrey);
}

// An orange block and a blue block held together by a yellow blob across their seam.
Paint Glue(float x, float y)
{
    if (InDisc(x, y, 8, 8, 2.75f))
        return {kYellow, 1};
    const auto inBlocks = [](float px, float py)
    { return px >= 1.5f && px <= 14.5f && py >= 3.5f && py <= 12.5f; };
    if (inBlocks(x, y))
        return {x < 8 ? kOrange : kBlue, 1};
    return WithOutline(inBlocks, x, y, kGrey);
}

// The same blocks apart, a white arrow pointing away from the gap on either side.
Paint Loosen(float x, float y)
{
    const auto inLeft = [](float px, float py)
    { return px >= 1 && px <= 6 && py >= 8 && py <= 15; };
    const auto inRight = [&](float px, float py) { return inLeft(16 - px, py); };
    if (inLeft(x, y))
        return {kOrange, 1};
    if (inRight(x, y))
        return {kBlue, 1};
    const auto inArrows = [](float px, float py)
    {
        const float u = std::abs(px - 8), v = py - 4;
        return (u <= 4 && u >= 1 && std::abs(v) <= 0.9f) ||
               (u >= 4 && u <= 7 && std::abs(v) <= (7 - u) * 0.9f);
    };
    return WithOutline(inArrows, x, y);
}

// An orange block melting into blue water below.
Paint Liquify(float x, float y)
{
    const float surface = 10 + 0.9f * std::sin(x * 0.9f);
    if (y >= surface && y <= 14.5f && x >= 1 && x <= 15)
        return {kWater, 1};
    if (InDisc(x, y, 6, 8.5f, 1.25f) || InDisc(x, y, 10.5f, 7.75f, 1))
        return {kWater, 1};
    const auto inBlock = [](float px, float py)
    { return px >= 4 && px <= 12 && py >= 1.5f && py <= 6.5f; };
    return WithOutline(inBlock, x, y, kOrange);
}

// A white gear of eight cogs around a hole.
Paint Gearify(float x, float y)
{
    const auto inGear = [](float px, float py)
    {
        const float r = std::hypot(px - 8, py - 8);
        if (r <= 2)
            return false;
        if (r <= 5)
            return true;
        const float turn = std::atan2(py - 8, px - 8) / 0.785398f;
        return r <= 7 && std::abs(turn - std::round(turn)) <= 0.22f;
    };
    return WithOutline(inGear, x, y);
}

// A white arrow from the upper left to the lower right, between two figures.
bool InConversionArrow(float x, float y)
{
    return NearSegment(x, y, 6.5f, 6.5f, 10, 10, 0.6f) ||
           NearSegment(x, y, 10, 10, 7.5f, 10, 0.6f) || NearSegment(x, y, 10, 10, 10, 7.5f, 0.6f);
}

// An orange box turned into a blue circle.
Paint ToCircle(float x, float y)
{
    if (x >= 1 && x <= 6 && y >= 1 && y <= 6)
        return {kOrange, 1};
    if (InDisc(x, y, 12, 12, 3.25f))
        return {kBlue, 1};
    return WithOutline(&InConversionArrow, x, y);
}

// A blue circle turned into an orange box.
Paint ToBox(float x, float y)
{
    if (InDisc(x, y, 3.75f, 3.75f, 3))
        return {kBlue, 1};
    if (x >= 9.5f && x <= 15 && y >= 9.5f && y <= 15)
        return {kOrange, 1};
    return WithOutline(&InConversionArrow, x, y);
}

// Four white arrows out of the middle of a 32 x 32 square: the view follows a drag.
Paint Navigator(float x, float y)
{
    const auto inArrows = [](float px, float py)
    {
        const float u = px - 16, v = py - 16;
        if ((std::abs(u) <= 1.75f && std::abs(v) <= 9) ||
            (std::abs(v) <= 1.75f && std::abs(u) <= 9))
            return true;
        // Each head: from its base 8 out from the middle to its tip at 14.5.
        const float along[] = {u, -u, v, -v};
        const float across[] = {std::abs(v), std::abs(v), std::abs(u), std::abs(u)};
        for (int i = 0; i < 4; ++i)
            if (along[i] >= 8 && along[i] <= 14.5f && across[i] <= (14.5f - along[i]) * 0.85f)
                return true;
        return false;
    };
    return WithOutline(inArrows, x, y);
}

// A white magnifying glass over a faint blue lens with an orange grip: drag to zoom.
Paint Magnifier(float x, float y)
{
    const float r = std::hypot(x - 13, y - 13);
    const auto inRim = [](float px, float py)
    {
        const float rr = std::hypot(px - 13, py - 13);
        return rr >= 7.5f && rr <= 10;
    };
    const Paint rim = WithOutline(inRim, x, y);
    if (rim.alpha > 0)
        return rim;
    if (r < 7.5f)
        return {kBlue, 0.35f};
    if (NearSegment(x, y, 20.5f, 20.5f, 28, 28, 2.25f))
        return {kOrange, 1};
    return kNone;
}

// A yellow folder, its flap open above: a file to open.
Paint OpenFolder(float x, float y)
{
    const auto inBack = [](float px, float py)
    { return px >= 1.5f && px <= 13 && py >= 4 && py <= 13.5f && !(py < 5.5f && px > 6.5f); };
    const auto inFlap = [](float px, float py)
    {
        if (py < 7 || py > 13.5f)
            return false;
        // The front leans right: its left edge runs from x 4 at the top to 1.5 at the bottom.
        const float left = 4 - (py - 7) * 2.5f / 6.5f;
        return px >= left && px <= left + 11.5f;
    };
    if (inFlap(x, y))
        return {kYellow, 1};
    return WithOutline(inBack, x, y, kOrange);
}

// A white sheet swept by a grey broom: the scene emptied.
Paint ClearSheet(float x, float y)
{
    if (NearSegment(x, y, 14, 2, 8.5f, 9.5f, 0.9f))
        return {kOrange, 1};
    const auto inBristles = [](float px, float py) {
        return py >= 9 && py <= 14.5f &&
               std::abs(px - 7.5f + (py - 9) * 0.4f) <= 1 + (py - 9) * 0.5f;
    };
    if (inBristles(x, y))
        return {kGrey, 1};
    const auto inSheet = [](float px, float py)
    { return px >= 2 && px <= 10 && py >= 1.5f && py <= 12; };
    return WithOutline(inSheet, x, y);
}

// A white sheet with its corner folded and a green star: a new scene.
Paint NewSheet(float x, float y)
{
    const float r = std::hypot(x - 11.5f, y - 11.5f);
    const float angle = std::atan2(y - 11.5f, x - 11.5f);
    if (r <= 2 + 1.75f * std::abs(std::cos(2.5f * angle)))
        return {kGreen, 1};
    const auto inSheet = [](float px, float py)
    { return px >= 2.5f && px <= 11.5f && py >= 1.5f && py <= 14.5f && px - py <= 6.5f; };
    if (x - y > 5 && x - y <= 6.5f && x >= 8 && y <= 6.5f)
        return {kGrey, 1};
    return WithOutline(inSheet, x, y);
}

// Four white arrows into the corners: the whole screen.
Paint Fullscreen(float x, float y)
{
    const auto inArrows = [](float px, float py)
    {
        const float u = std::abs(px - 8), v = std::abs(py - 8);
        // A shaft along the diagonal and a head of two bars in the corner.
        if (NearSegment(u, v, 1.5f, 1.5f, 6, 6, 0.8f))
            return true;
        return (u >= 3 && u <= 6.5f && v >= 5.5f && v <= 6.5f) ||
               (v >= 3 && v <= 6.5f && u >= 5.5f && u <= 6.5f);
    };
    return WithOutline(inArrows, x, y);
}

// A blue globe with white meridian and parallels: a web page.
Paint Globe(float x, float y)
{
    const float r = std::hypot(x - 8, y - 8);
    if (r > 7)
        return kNone;
    if (r > 6.25f)
        return {kOutlineColour, 1};
    const float u = x - 8, v = y - 8;
    const bool line = std::abs(u) <= 0.5f || std::abs(v) <= 0.5f ||
                      std::abs(std::hypot(u * 2.2f, v) - 6.25f) <= 0.7f ||
                      std::abs(std::abs(v) - 3.5f) <= 0.45f;
    return line ? Paint{kWhite, 1} : Paint{kBlue, 1};
}

// A red power sign: the program ends.
Paint PowerSign(float x, float y)
{
    const auto inSign = [](float px, float py)
    {
        const float r = std::hypot(px - 8, py - 8.5f);
        const bool gap = py < 8 && std::abs(px - 8) < 2.5f;
        return (r >= 4.5f && r <= 6 && !gap) || (std::abs(px - 8) <= 0.8f && py >= 1.5f && py <= 8);
    };
    return WithOutline(inSign, x, y, kRed);
}

// A blue field under a white saltire and cross with red bands in them, 24 x 16.
Paint EnglishFlag(float x, float y)
{
    const float u = x - 12, v = y - 8;
    if (std::abs(u) <= 1.25f || std::abs(v) <= 1.25f)
        return {kRed, 1};
    if (std::abs(u) <= 2.5f || std::abs(v) <= 2.5f)
        return {kWhite, 1};
    const float d1 = std::abs(u * 2 - v * 3) / 3.6f, d2 = std::abs(u * 2 + v * 3) / 3.6f;
    if (std::min(d1, d2) <= 0.6f)
        return {kRed, 1};
    if (std::min(d1, d2) <= 1.6f)
        return {kWhite, 1};
    return {{0.1f, 0.2f, 0.55f}, 1};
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
    {"rightarrow", 16, 16, &RightArrow},
    {"zoom2scene", 16, 16, &ZoomToScene},
    {"center", 16, 16, &Centre},
    {"import_vexolet", 16, 16, &ImportVexolet},
    {"color", 16, 16, &ColourWheel},
    {"erase", 16, 16, &Erase},
    {"mirror", 16, 16, &Mirror},
    {"water", 16, 16, &Water},
    {"erasewater", 16, 16, &EraseWater},
    {"springmenu", 16, 16, &SpringCoil},
    {"hingemenu", 16, 16, &HingeJoint},
    {"lasermenu", 16, 16, &LaserPen},
    {"info", 16, 16, &Info},
    {"save", 16, 16, &Save},
    {"tool_spring", 16, 16, &SpringBetween},
    {"tool_laserpen", 16, 16, &LaserPenTilted},
    {"glue", 16, 16, &Glue},
    {"loosen", 16, 16, &Loosen},
    {"liquify", 16, 16, &Liquify},
    {"gearify", 16, 16, &Gearify},
    {"2circle", 16, 16, &ToCircle},
    {"2box", 16, 16, &ToBox},
    {"navigator", 32, 32, &Navigator},
    {"zoom", 32, 32, &Magnifier},
    {"open", 16, 16, &OpenFolder},
    {"clear", 16, 16, &ClearSheet},
    {"new", 16, 16, &NewSheet},
    {"fullscreen", 16, 16, &Fullscreen},
    {"url", 16, 16, &Globe},
    {"exit", 16, 16, &PowerSign},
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

// The flags beside the language files.
const ImageJob kFlags[] = {
    {"English", 24, 16, &EnglishFlag},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3)
    {
        try
        {
            std::filesystem::create_directories(argv[2]);
            for (const ImageJob& job : kFlags)
                tools::WritePNG(
                    std::string(argv[2]) + "/" + job.name + ".png", job.width, job.height,
                    tools::PaintSupersampled(job.width, job.height, kSamples, job.picture));
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        --argc;
    }
    return tools::RunImageTool(argc, argv, &WriteAll);
}
