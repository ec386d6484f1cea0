#pragma once

#include "rendering/RenderingTestHelpers.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace apptest
{

// A committed RGBA picture, by name without ".png".
struct CommittedImage
{
    const char* name;
    size_t width;
    size_t height;
};

// Runs the image program into a scratch folder: each committed picture of the directory
// (data/textures unless given) is a sound RGBA PNG of its size, and the program makes it again
// pixel for pixel.
inline void ExpectRemade(const char* program, const std::vector<CommittedImage>& images,
                         const util::String& directory = VEXO_SOURCE_DIR "/data/textures/")
{
    testsupport::ScratchDir scratch;
    const testsupport::ProgramResult run = testsupport::RunProgram({program, scratch.Path()});
    ASSERT_EQ(0, run.exitCode) << run.output;
    for (const CommittedImage& image : images)
    {
        SCOPED_TRACE(image.name);
        const util::String file = util::String(image.name) + ".png";
        const util::String committed = directory + file;
        EXPECT_EQ("", renderingtest::PngCheck(committed));
        EXPECT_EQ(6u, renderingtest::ColourType(testsupport::ReadDiskFile(committed))) << "RGBA";
        const util::String rgba = renderingtest::DecodeWithConvert(committed);
        EXPECT_EQ(image.width * image.height * 4, rgba.size());
        EXPECT_EQ(rgba, renderingtest::DecodeWithConvert(scratch / file));
    }
}

} // namespace apptest
