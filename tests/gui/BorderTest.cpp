#include "gui/Border.h"
#include "LookFixture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace
{

using util::String;

class BorderTest : public guitest::LookFixture
{
protected:
    void TearDown() override
    {
        rendering::g_textureSettings.textures = true;
        LookFixture::TearDown();
    }
};

struct Insets
{
    math::real left, right, top, bottom;
};

void ExpectInsets(const Insets& expected, const gui::Border& border)
{
    EXPECT_EQ(expected.left, border.GetLeft());
    EXPECT_EQ(expected.right, border.GetRight());
    EXPECT_EQ(expected.top, border.GetTop());
    EXPECT_EQ(expected.bottom, border.GetBottom());
}

TEST_F(BorderTest, EachKindTakesItsInsetsFromItsOwnMeasure)
{
    // A quarter of the image's width on every side.
    ExpectInsets({4, 4, 4, 4}, gui::FastTextureBorder("gui/4px"));
    ExpectInsets({2, 2, 2, 2}, gui::FastTextureBorder("gui/2px"));
    ExpectInsets({0, 0, 0, 0}, gui::SimpleBorder(0, math::Vec4(1, 0, 0, 1)));
    ExpectInsets({2.5f, 2.5f, 2.5f, 2.5f},
                 gui::SimpleBorder(2.5f, math::Vec4(1, 0, 0, 1), math::Vec4(0, 1, 0, 1)));
    // The edges' widths and heights; the left edge's image is missing, its corners are as
    // wide as the placeholder, so the frame fits and takes no room on the left.
    ExpectInsets({2, 4, 1, 8}, gui::TextureBorder("good"));
    ExpectInsets({0, 4, 1, 8}, gui::TextureBorder("noleft"));
    ExpectInsets({0, 0, 0, 0}, gui::TextureBorder());
    // Every piece the placeholder.
    rendering::g_textureSettings.textures = false;
    ExpectInsets({0, 0, 0, 0}, gui::TextureBorder("good"));
}

TEST_F(BorderTest, PiecesThatDoNotFitFailAtEachSizeCheck)
{
    // Each fixture has one piece resized so that only its own check fails (make_borders.sh).
    for (const char* directory : {"bad1", "bad2", "bad3", "bad4", "bad5", "bad6", "bad7", "bad8"})
    {
        SCOPED_TRACE(directory);
        m_log.Clear();
        try
        {
            gui::TextureBorder border(directory);
            ADD_FAILURE() << "the pieces were taken";
        }
        catch (const BadDataException& e)
        {
            EXPECT_STREQ("Bad sizes on border", e.what());
        }
        EXPECT_TRUE(std::any_of(m_log.Entries().begin(), m_log.Entries().end(),
                                [](const testsupport::LogCapture::Entry& entry)
                                { return entry.text.find("Bad sizes on border") != String::npos; }))
            << "the throw is logged";
    }
    EXPECT_NO_THROW(gui::TextureBorder("good"));
}

TEST_F(BorderTest, ANameWithOrWithoutItsSlashGivesOneDirectory)
{
    // The missing left edge is looked for in the size check.
    for (const char* name : {"noleft", "noleft/"})
    {
        SCOPED_TRACE(name);
        Forget();
        m_log.Clear();
        const gui::TextureBorder border(name);
        EXPECT_TRUE(m_log.Contains("Failed to find image \"gui/noleft/l\""))
            << testing::PrintToString(m_log.Texts());
    }
}

TEST_F(BorderTest, TheGeneratorMakesTheCommittedBorderImagesAgain)
{
    testsupport::ScratchDir scratch;
    const testsupport::ProgramResult run =
        testsupport::RunProgram({VEXO_MAKEBORDERS, scratch.Path()});
    ASSERT_EQ(0, run.exitCode) << run.output;
    for (const char* name :
         {"gui/4px.png", "gui/2px.png", "mouse.png", "gui/checkbox-off.png", "gui/checkbox-on.png",
          "gui/checkbox-unknown.png", "gui/radio-off.png", "gui/radio-on.png", "gui/close.png",
          "gui/minimize.png", "gui/showgroup.png", "blank.png"})
    {
        SCOPED_TRACE(name);
        const String committed = String(VEXO_TEXTURE_DIR) + "/" + name;
        EXPECT_EQ("", renderingtest::PngCheck(committed));
        std::ifstream file(committed, std::ios::binary);
        const String png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(6u, renderingtest::ColourType(png)) << "RGBA";
        EXPECT_EQ(renderingtest::DecodeWithConvert(committed),
                  renderingtest::DecodeWithConvert(scratch / name));
    }
}

// Near-white so that the tint decides the colour; an opaque rim in the outer quarter, a
// translucent middle; the same from the top as from the bottom, since the fast border draws
// the texture's first row, the image's bottom row, at the top.
TEST_F(BorderTest, TheBorderImagesAreLightFramesAroundATranslucentMiddle)
{
    for (const auto& [name, imageSide] : {std::pair("4px.png", 16), std::pair("2px.png", 8)})
    {
        SCOPED_TRACE(name);
        const int side = imageSide;
        const String rgba =
            renderingtest::DecodeWithConvert(String(VEXO_TEXTURE_DIR) + "/gui/" + name);
        ASSERT_EQ(size_t(side * side * 4), rgba.size());
        const auto at = [&](int x, int y, int channel)
        { return int(static_cast<unsigned char>(rgba[size_t((y * side + x) * 4 + channel)])); };
        const int quarter = side / 4;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const String where = std::to_string(x) + "," + std::to_string(y);
                EXPECT_GE(at(x, y, 0), 192) << where;
                EXPECT_EQ(at(x, y, 0), at(x, y, 1)) << where;
                EXPECT_EQ(at(x, y, 0), at(x, y, 2)) << where;
                const bool rim = std::min({x, y, side - 1 - x, side - 1 - y}) < quarter;
                if (rim)
                    EXPECT_EQ(255, at(x, y, 3)) << where;
                else
                    EXPECT_TRUE(at(x, y, 3) > 64 && at(x, y, 3) < 224) << where;
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(at(x, y, c), at(x, side - 1 - y, c)) << where;
            }
    }
}

} // namespace
