#include "rendering/RenderingTestHelpers.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace
{

using util::String;

struct CommittedImage
{
    const char* name;
    int side;
};

const CommittedImage kImages[] = {
    {"fixjoint", 64},           {"ring", 64},
    {"hinge_background", 64},   {"hinge_inner", 64},
    {"hinge_balls", 64},        {"hinge_motor", 128},
    {"hinge_motor_cw", 128},    {"hinge_motor_ccw", 128},
    {"hinge_motor_brake", 128}, {"spring", 64},
    {"spring_attachment", 32},  {"tracer", 64},
    {"laserpen", 64},           {"arrow", 64},
    {"rotate_origo", 64},
};

TEST(EntityImagesTest, TheGeneratorMakesTheCommittedEntityImagesAgain)
{
    testsupport::ScratchDir scratch;
    const testsupport::ProgramResult run =
        testsupport::RunProgram({VEXO_MAKEENTITYIMAGES, scratch.Path()});
    ASSERT_EQ(0, run.exitCode) << run.output;
    for (const CommittedImage& image : kImages)
    {
        SCOPED_TRACE(image.name);
        const String file = String(image.name) + ".png";
        const String committed = String(VEXO_SOURCE_DIR "/data/textures/") + file;
        EXPECT_EQ("", renderingtest::PngCheck(committed));
        EXPECT_EQ(6u, renderingtest::ColourType(testsupport::ReadDiskFile(committed))) << "RGBA";
        const String rgba = renderingtest::DecodeWithConvert(committed);
        EXPECT_EQ(size_t(image.side) * size_t(image.side) * 4, rgba.size());
        EXPECT_EQ(rgba, renderingtest::DecodeWithConvert(scratch / file));
    }
}

} // namespace
