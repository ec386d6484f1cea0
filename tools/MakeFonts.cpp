// Renders the program's two bitmap fonts from Debian's DejaVu outlines:
//   vexo_makefonts OUTPUT_DIR [TTF_DIR]
// Each font becomes NAME.raw, a 256 x 256 sheet of coverage bytes (16 x 16 cells of 16 x 16
// texels, top row first, code c in column c % 16 and row c / 16 as a Latin-1 character), and
// NAME.dat, the 256 advances in whole texels. Each advance box is centred in its cell on one
// baseline, at the largest pixel size whose ink fits rows 1 to 14 of a cell; control codes
// are empty cells with the blank's advance.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

const int kCell = 16;
const int kSheet = 16 * kCell;
// Rows 0 and 15 of a cell stay blank: the font's texture coordinates stop one texel inside.
const int kFirstInkRow = 1;
const int kInkRows = 14;
const int kLargestSize = 48;

struct FontJob
{
    const char* ttf;
    const char* name;
};

// DejaVuSansMono's equal advances keep columns of text in line.
const FontJob kFonts[] = {{"DejaVuSans-Bold.ttf", "arial_black"},
                          {"DejaVuSansMono.ttf", "fixedsys"}};

bool IsControl(int code)
{
    return code < 32 || (code >= 127 && code < 160);
}

// One rendered glyph: its advance and, when it has ink, the coverage with its place
// relative to the pen at the box's left edge on the baseline.
struct Glyph
{
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> coverage;
};

class Face
{
public:
    Face(FT_Library library, const std::string& path)
    {
        if (FT_New_Face(library, path.c_str(), 0, &m_face) != 0)
            throw std::runtime_error("cannot open " + path);
    }
    ~Face() { FT_Done_Face(m_face); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    void SetPixelSize(int size)
    {
        if (FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(size)) != 0)
            throw std::runtime_error("cannot set pixel size " + std::to_string(size));
    }

    // The advance is the unhinted one rounded, so that equal design advances stay equal; the
    // outline moves right by half the cell's spare width, which may be half a texel.
    Glyph Render(int code)
    {
        const FT_UInt index = FT_Get_Char_Index(m_face, FT_ULong(code));
        if (index == 0)
            throw std::runtime_error("no glyph for code " + std::to_string(code));
        if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_LIGHT) != 0)
            throw std::runtime_error("cannot load code " + std::to_string(code));
        FT_GlyphSlot slot = m_face->glyph;
        Glyph glyph;
        glyph.advance = int(std::lround(slot->linearHoriAdvance / 65536.0));
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
            throw std::runtime_error("code " + std::to_string(code) + " is no outline");
        FT_Outline_Translate(&slot->outline, FT_Pos((kCell - glyph.advance) * 32), 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0)
            throw std::runtime_error("cannot render code " + std::to_string(code));
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
        for (int y = 0; y < glyph.rows; ++y)
            std::copy_n(bitmap.buffer + y * bitmap.pitch, glyph.width,
                        glyph.coverage.begin() + y * glyph.width);
        return glyph;
    }

private:
    FT_Face m_face = nullptr;
};

struct Layout
{
    int pixelSize = 0;
    // The cell row just below the baseline.
    int baseline = 0;
    std::vector<Glyph> glyphs;
};

// The printable glyphs at one size, with the rows their ink needs above and below the
// baseline; false when it does not fit the cell's ink rows.
bool TryLayout(Face& face, int size, Layout& layout)
{
    face.SetPixelSize(size);
    layout.glyphs.assign(256, Glyph());
    int above = 0, below = 0;
    for (int code = 0; code < 256; ++code)
    {
        if (IsControl(code))
            continue;
        Glyph& glyph = layout.glyphs[code] = face.Render(code);
        if (glyph.rows == 0)
            continue;
        above = std::max(above, glyph.top);
        below = std::max(below, glyph.rows - glyph.top);
    }
    if (above + below > kInkRows)
        return false;
    layout.pixelSize = size;
    // The spare rows split evenly above and below the ink.
    layout.baseline = kFirstInkRow + above + (kInkRows - above - below) / 2;
    const int blank = layout.glyphs[' '].advance;
    for (int code = 0; code < 256; ++code)
        if (IsControl(code))
            layout.glyphs[code].advance = blank;
    return true;
}

Layout LargestLayout(Face& face)
{
    Layout layout;
    for (int size = kLargestSize; size > 0; --size)
        if (TryLayout(face, size, layout))
            return layout;
    throw std::runtime_error("no pixel size fits the cell");
}

void Paint(const Layout& layout, std::vector<unsigned char>& sheet, std::vector<unsigned char>& dat)
{
    for (int code = 0; code < 256; ++code)
    {
        const Glyph& glyph = layout.glyphs[code];
        if (glyph.advance < 0 || glyph.advance > kCell)
            throw std::runtime_error("code " + std::to_string(code) + " advances " +
                                     std::to_string(glyph.advance) + " texels");
        dat[code] = static_cast<unsigned char>(glyph.advance);
        const int cellX = (code % 16) * kCell, cellY = (code / 16) * kCell;
        const int top = layout.baseline - glyph.top;
        for (int y = 0; y < glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
            {
                const unsigned char value = glyph.coverage[size_t(y * glyph.width + x)];
                if (value == 0)
                    continue;
                const int column = glyph.left + x;
                if (column < 0 || column >= kCell)
                    throw std::runtime_error("the ink of code " + std::to_string(code) +
                                             " leaves its cell");
                sheet[size_t((cellY + top + y) * kSheet + cellX + column)] = value;
            }
    }
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void MakeFont(FT_Library library, const std::string& ttfDir, const FontJob& job,
              const std::string& outputDir)
{
    Face face(library, ttfDir + "/" + job.ttf);
    const Layout layout = LargestLayout(face);
    std::vector<unsigned char> sheet(size_t(kSheet) * kSheet, 0), dat(256, 0);
    Paint(layout, sheet, dat);
    WriteFile(outputDir + "/" + job.name + ".raw", sheet);
    WriteFile(outputDir + "/" + job.name + ".dat", dat);
    std::printf("%s: %s at %d pixels, baseline below row %d\n", job.name, job.ttf, layout.pixelSize,
                layout.baseline - 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [TTF_DIR]\n", argv[0]);
        return 2;
    }
    const std::string outputDir = argv[1];
    const std::string ttfDir = argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
    {
        std::fprintf(stderr, "FreeType failed to start\n");
        return 1;
    }
    int status = 0;
    try
    {
        for (const FontJob& job : kFonts)
            MakeFont(library, ttfDir, job, outputDir);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    FT_Done_FreeType(library);
    return status;
}
