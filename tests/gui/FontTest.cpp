/*
 * Checks where a font's glyph widths come from, what stands in when loading fails and when the
 * font lets go of its sheet. Fonts are written to the scratch directory and loaded at the first
 * Get() of their handle, so a test can change or delete a file in between. A second fixture reads
 * the committed font files, compares them with fresh output of the generator and checks the rules
 * their cells and widths keep.
 */
#include "FontFixture.h"
#include "gui/FontFormater.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace
{

using guitest::Bytes;
using util::String;

const String kBadSize =
    "Bad widths file, must be either 256 or 512 bytes of raw little endian data";

class FontTest : public guitest::FontFixture
{
};

// GetWidth() answers in cells, a cell being a sixteenth of the sheet's side: texels x 16 / side. A
// byte of 8 on a 256-texel sheet gives 0.5, and 16 texels on a 64-texel sheet give 4. When the
// widths cannot be used, the font still exists with glyphs one cell wide, and the failure is
// logged.
TEST_F(FontTest, WidthsComeFromTheDatFileOrStayOneCell)
{
    Bytes wide(512, 0);
    wide[0] = 0x10; // glyph 0: 16 texels
    wide[3] = 0x01; // glyph 1: 256 texels, the high byte second
    Bytes eights(256, 8);
    eights[200] = 4;
    struct Row
    {
        const char* name;
        size_t sheetSide;
        Bytes widths;
        bool writeWidths;
        math::real glyph0, glyph1, glyph200, glyph255;
        // The start of the text after "Failed to load font widths: ", or "" for none.
        String failure;
    } rows[] = {
        {"256 bytes of 8", 256, eights, true, 0.5f, 0.5f, 0.25f, 0.5f, ""},
        {"512 bytes", 64, wide, true, 16.0f * 16 / 64, 256.0f * 16 / 64, 0, 0, ""},
        {"300 bytes", 256, Bytes(300, 8), true, 1, 1, 1, 1, kBadSize},
        {"missing file", 256, {}, false, 1, 1, 1, 1, "Failed to open file"},
        {"0 x 0 sheet", 0, Bytes(256, 8), true, 1, 1, 1, 1, "The font sheet did not load"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row judges its own messages. Those of the last row remain for the check after the
        // loop.
        m_log.Clear();
        const gui::FontProxy handle =
            WriteFont(row.name, Sheet(row.sheetSide), row.writeWidths ? row.widths : Bytes());
        // WriteFont() has written both files. Deleting this one before Get() leaves a font with a
        // sheet but no widths.
        if (!row.writeWidths)
            std::remove(FontPath(String(row.name) + ".dat").c_str());
        const util::SharedPtr<gui::Font> font = handle->Get();
        ASSERT_TRUE(font);
        EXPECT_FLOAT_EQ(row.glyph0, font->GetWidth(0));
        EXPECT_FLOAT_EQ(row.glyph1, font->GetWidth(1));
        EXPECT_FLOAT_EQ(row.glyph200, font->GetWidth(200));
        EXPECT_FLOAT_EQ(row.glyph255, font->GetWidth(255));

        const util::StringList texts = m_log.Texts();
        // Texts are compared by their beginning, because the place of the failure can follow the
        // message.
        const auto starts = [&texts](const String& prefix)
        {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const String& text) { return text.rfind(prefix, 0) == 0; });
        };
        // Also evaluated for rows that expect no failure, so a good load must not report one.
        const bool failed = starts("Failed to load font widths: ");
        EXPECT_EQ(!row.failure.empty(), failed);
        if (row.failure.empty())
            continue;
        EXPECT_TRUE(starts("Caught exception: " + row.failure)) << testing::PrintToString(texts);
        EXPECT_TRUE(starts("Failed to load font widths: " + row.failure));
    }
    // The report names the place it was caught.
    const util::StringList texts = m_log.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const String& text)
                            { return text.find("gui::Font::LoadWidths") != String::npos; }));
}

TEST_F(FontTest, AFailingLoaderShowsTheDefaultFont)
{
    // Any font handle brings the default one along.
    const gui::FontProxy good = WriteFont("good", Sheet(256), Bytes(256, 8));
    // A handle built straight on a loader. Its exception has to end inside Get(), which then
    // answers with the default font.
    const gui::FontProxy broken(
        new util::Mentor<gui::Font>([]() -> gui::Font* { throw std::runtime_error("no font"); }));
    const util::SharedPtr<gui::Font> font = broken->Get();
    ASSERT_TRUE(font) << "the default";
    EXPECT_EQ(util::Mentor<gui::Font>::s_default->m_resource, font);
    EXPECT_TRUE(m_log.Contains("no font")) << "the failure is logged";
    for (int code : {0, 65, 255})
        EXPECT_EQ(1, font->GetWidth(code)) << code;
    // Text still lays out, in boxes of the texture manager's default texture.
    const gui::TextFormat text = gui::FontFormater::FormatText(gui::TextStyle(broken), "abc", 0);
    // Three glyphs, each one cell wide at glyph size 16: 3 x 16 = 48.
    EXPECT_EQ(48, text.width);
    EXPECT_EQ(16, text.height);
    EXPECT_NE(good->Get(), font);
}

TEST_F(FontTest, DroppingAFontReleasesItsSheetHandle)
{
    const gui::FontProxy handle = WriteFont("sheet", Sheet(16), Bytes(256, 1));
    // Leads to the same handle that the font takes for its sheet, which is why the font's hold
    // shows in this reference count.
    const rendering::TextureProxy sheet = rendering::TextureManager::GetInstance()->Load(
        FontPath("sheet.raw"), {GL_ALPHA, true, {0, 0, 1, 1, 1}});
    // Read before the first Get(), since the font takes its reference while loading.
    const int32_t before = sheet->GetRefCount();
    ASSERT_TRUE(handle->Get());
    EXPECT_EQ(before + 1, sheet->GetRefCount()) << "the font holds the sheet";
    EXPECT_FLOAT_EQ(1, handle->Get()->GetWidth(7)) << "1 texel of a 16-texel sheet";
    // The pointers from Get() above were temporaries. One kept in a variable would hold the font,
    // and with it the sheet, beyond this call.
    handle->Unload();
    EXPECT_EQ(before, sheet->GetRefCount());
    // The next use loads it again, files included.
    WriteBytes(FontPath("sheet.dat"), Bytes(256, 2));
    EXPECT_FLOAT_EQ(2, handle->Get()->GetWidth(7));
}

// The committed font files, made again by the generator from the system's DejaVu fonts.
class FontFilesTest : public testing::Test
{
protected:
    static Bytes Read(const String& path)
    {
        // The conversion to unsigned char keeps values above 127 positive, as widths and coverage
        // need.
        const String text = testsupport::ReadDiskFile(path);
        return Bytes(text.begin(), text.end());
    }

    // True when some texel of cell c holds coverage.
    static bool HasInk(const Bytes& sheet, int code)
    {
        // Cell c lies in column c % 16 and row c / 16. For 'A', 65, that is row 4 and column 1, so
        // its first texel is 64 x 256 + 16 = 16400.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (sheet[size_t(((code / 16) * 16 + y) * 256 + (code % 16) * 16 + x)] != 0)
                    return true;
        return false;
    }
};

TEST_F(FontFilesTest, TheGeneratorMakesTheCommittedFilesAgain)
{
    testsupport::ScratchDir scratch;
    const testsupport::ProgramResult run =
        testsupport::RunProgram({VEXO_MAKEFONTS, scratch.Path()});
    ASSERT_EQ(0, run.exitCode) << run.output;
    for (const char* file : {"arial_black.raw", "arial_black.dat", "fixedsys.raw", "fixedsys.dat"})
    {
        const Bytes made = Read(scratch / file);
        const Bytes committed = Read(String(VEXO_FONT_DIR) + "/" + file);
        // A sheet is 256 x 256 texels of one byte, 65536 in total; a widths file has one byte per
        // code.
        EXPECT_EQ(String(file).find(".raw") != String::npos ? 65536u : 256u, committed.size())
            << file;
        EXPECT_TRUE(made == committed) << file << " differs from the generator's output";
    }
}

TEST_F(FontFilesTest, TheFontsHoldWhatTheProgramShows)
{
    for (const char* name : {"arial_black", "fixedsys"})
    {
        SCOPED_TRACE(name);
        const Bytes sheet = Read(String(VEXO_FONT_DIR) + "/" + name + ".raw");
        const Bytes widths = Read(String(VEXO_FONT_DIR) + "/" + name + ".dat");
        ASSERT_EQ(65536u, sheet.size());
        ASSERT_EQ(256u, widths.size());
        // Micro, degree, squared and section signs appear in the program's texts.
        for (int code : {0xB5, 0xB0, 0xB2, 0xA7, int('A'), int('g'), int('0')})
            EXPECT_TRUE(HasInk(sheet, code)) << code;
        for (int code = 0; code < 256; ++code)
        {
            EXPECT_LE(widths[code], 16) << code;
            // Control codes and 127 to 159 have no picture, but must advance like a blank.
            if (code < 32 || (code >= 127 && code < 160))
            {
                EXPECT_FALSE(HasInk(sheet, code)) << code;
                EXPECT_EQ(widths[' '], widths[code]) << code;
            }
        }
        // Rows 0 and 15 of every cell stay blank.
        for (int row = 0; row < 16; ++row)
            for (int x = 0; x < 256; ++x)
            {
                // With the last row of one cell and the first row of the next both empty, ink in
                // cells above each other stays at least two texel rows apart.
                EXPECT_EQ(0, sheet[size_t((row * 16) * 256 + x)]) << row << " " << x;
                EXPECT_EQ(0, sheet[size_t((row * 16 + 15) * 256 + x)]) << row << " " << x;
            }
    }
    // Equal advances keep the columns of the profiler report.
    const Bytes fixed = Read(String(VEXO_FONT_DIR) + "/fixedsys.dat");
    EXPECT_EQ(256, std::count(fixed.begin(), fixed.end(), fixed[0]));
    const Bytes gui = Read(String(VEXO_FONT_DIR) + "/arial_black.dat");
    EXPECT_LT(gui['i'], gui['W']);
}

} // namespace
