#pragma once

#include "rendering/Image.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace renderingtest
{

using Pixel = rendering::ImageRGBA32::Pixel;

inline util::String DataPath(const util::String& name)
{
    const char* dir = std::getenv("VEXO_TEST_DATA");
    return util::String(dir ? dir : "data") + "/" + name;
}

// The fixtures' picture (data/make_images.sh) as the loaders store it, bottom row first.
inline std::vector<Pixel> KnownPicture(bool withAlpha)
{
    const unsigned char half = withAlpha ? 128 : 255;
    const unsigned char none = withAlpha ? 0 : 255;
    return {Pixel(255, 255, 0, 255), Pixel(0, 255, 255, none), Pixel(255, 0, 255, 255),
            Pixel(40, 80, 120, 255), Pixel(255, 0, 0, 255),    Pixel(0, 255, 0, 255),
            Pixel(0, 0, 255, 255),   Pixel(10, 20, 30, half)};
}

// "w x h: r,g,b,a r,g,b,a ..." in memory order, so that a failure shows every pixel.
inline util::String PixelText(uint32_t width, uint32_t height, const std::vector<Pixel>& pixels)
{
    std::ostringstream text;
    text << width << " x " << height << ":";
    for (const Pixel& p : pixels)
        text << " " << int(p.x) << "," << int(p.y) << "," << int(p.z) << "," << int(p.w);
    return text.str();
}

inline util::String PixelText(const rendering::ImageRGBA32& image)
{
    const auto& data = image.GetPixels().GetData();
    return PixelText(image.GetWidth(), image.GetHeight(),
                     std::vector<Pixel>(data.begin(), data.end()));
}

// The colour type byte of a PNG's header: 2 RGB, 6 RGBA.
inline unsigned ColourType(const util::String& png)
{
    return png.size() > 25 ? static_cast<unsigned char>(png[25]) : 0u;
}

// The judgement of libpng's own checker, outside our code: "" when the file is sound.
inline util::String PngCheck(const util::String& path)
{
    const testsupport::ProgramResult result = testsupport::RunProgram({"pngcheck", path});
    return result.exitCode == 0 ? "" : "pngcheck failed: " + result.output;
}

// The picture as ImageMagick reads it: RGBA bytes, top row first.
inline util::String DecodeWithConvert(const util::String& path)
{
    return testsupport::RunProgram({"convert", path, "-depth", "8", "rgba:-"}).output;
}

// A scratch work directory for the file system service, without in-memory files.
class WorkDirTest : public testing::Test
{
protected:
    void SetUp() override
    {
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        testing::internal::CaptureStdout();
        Files()->SetWorkDir(m_scratch / "work/");
        testing::internal::GetCapturedStdout();
        Files()->ClearExtraFiles();
    }
    void TearDown() override { Files()->ClearExtraFiles(); }

    static util::FileSystem* Files() { return util::FileSystem::GetInstance(); }
    const util::String& WorkDir() const { return Files()->GetWorkDir(); }

    testsupport::ScratchDir m_scratch;
};

} // namespace renderingtest
