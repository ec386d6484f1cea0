/*
 * Runs the picture generator and holds its results against the pictures in the source tree, so
 * that the two cannot drift apart unnoticed. The first test hands the program and a table of names
 * and sizes to a shared helper. The second runs the program itself with an additional folder and
 * compares decoded pixels.
 */
#include "RemadeImages.h"

namespace
{

TEST(MenuImagesTest, TheGeneratorMakesTheCommittedPicturesAgain)
{
    // Each row is a picture's name without its extension, then its width and height in pixels. The
    // three logos are the only ones that are not square. A picture that changes its size needs its
    // row changed too.
    apptest::ExpectRemade(VEXO_MAKEMENUIMAGES, {
                                                   {"down_arrow", 16, 16},
                                                   {"rightarrow", 16, 16},
                                                   {"zoom2scene", 16, 16},
                                                   {"center", 16, 16},
                                                   {"import_vexolet", 16, 16},
                                                   {"color", 16, 16},
                                                   {"erase", 16, 16},
                                                   {"mirror", 16, 16},
                                                   {"water", 16, 16},
                                                   {"erasewater", 16, 16},
                                                   {"springmenu", 16, 16},
                                                   {"hingemenu", 16, 16},
                                                   {"lasermenu", 16, 16},
                                                   {"info", 16, 16},
                                                   {"save", 16, 16},
                                                   {"tool_spring", 16, 16},
                                                   {"tool_laserpen", 16, 16},
                                                   {"glue", 16, 16},
                                                   {"loosen", 16, 16},
                                                   {"liquify", 16, 16},
                                                   {"gearify", 16, 16},
                                                   {"2circle", 16, 16},
                                                   {"2box", 16, 16},
                                                   {"navigator", 32, 32},
                                                   {"zoom", 32, 32},
                                                   {"open", 16, 16},
                                                   {"clear", 16, 16},
                                                   {"new", 16, 16},
                                                   {"fullscreen", 16, 16},
                                                   {"url", 16, 16},
                                                   {"exit", 16, 16},
                                                   {"logos/tarnelo_vexo_edition_16px", 68, 16},
                                                   {"logos/tarnelo_vexo_edition_stacked", 192, 144},
                                                   {"logos/orvanix", 124, 32},
                                               });
}

// The language list's flag, made beside the language files when the tool is given their folder.
TEST(MenuImagesTest, TheGeneratorMakesTheCommittedFlagAgain)
{
    testsupport::ScratchDir scratch;
    // The textures folder comes first on the command line, so one is given although only the
    // language folder is looked at here.
    const testsupport::ProgramResult run =
        testsupport::RunProgram({VEXO_MAKEMENUIMAGES, scratch / "textures", scratch / "language"});
    // Stops the test after a failed run, when there may be no flag to decode, and shows what the
    // program printed.
    ASSERT_EQ(0, run.exitCode) << run.output;
    const util::String committed = VEXO_SOURCE_DIR "/data/language/English.png";
    EXPECT_EQ("", renderingtest::PngCheck(committed));
    // Colour type 6 in a PNG header means true colour with alpha, which fits the four bytes per
    // pixel counted below.
    EXPECT_EQ(6u, renderingtest::ColourType(testsupport::ReadDiskFile(committed))) << "RGBA";
    const util::String rgba = renderingtest::DecodeWithConvert(committed);
    // 24 by 16 pixels of 4 bytes are 1536 bytes. Without this check two empty decodes would pass
    // as equal.
    EXPECT_EQ(24u * 16 * 4, rgba.size());
    // Pixels are compared and not file bytes, so the same picture compressed differently still
    // passes.
    EXPECT_EQ(rgba, renderingtest::DecodeWithConvert(scratch / "language/English.png"));
}

} // namespace
