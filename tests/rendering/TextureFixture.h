#pragma once

#include "GLTestHelpers.h"
#include "RenderingTestHelpers.h"
#include "rendering/PNGManager.h"
#include "rendering/TextureManager.h"

namespace renderingtest
{

// A work directory with a GL window, fresh image and texture managers and the texture
// settings at their defaults.
class TextureWorkDirTest : public WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        ASSERT_TRUE(m_window.Open(64, 48)) << m_window.Failure();
        rendering::SetGLLoaded();
        ForgetService<rendering::ImageManager>();
        ForgetService<rendering::TextureManager>();
    }
    void TearDown() override
    {
        ForgetService<rendering::TextureManager>();
        ForgetService<rendering::ImageManager>();
        util::Mentor<rendering::Texture>::s_default = rendering::TextureProxy();
        rendering::g_textureSettings = rendering::TextureSettings();
        WorkDirTest::TearDown();
    }

    // A picture whose every pixel differs, so that a read-back names the image it came from.
    static rendering::ImageRGBA32Ptr Picture(uint32_t width, uint32_t height, unsigned char tag)
    {
        rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(width, height));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                image->GetPixels()(x, y) = Pixel(x, y, tag, 255);
        return image;
    }

    // Writes the picture as a PNG under the work directory; returns the full path.
    util::String WritePicture(const util::String& relativePath, uint32_t width, uint32_t height,
                              unsigned char tag = 7)
    {
        return WritePictureAt(WorkDir() + relativePath, width, height, tag);
    }
    static util::String WritePictureAt(const util::String& path, uint32_t width, uint32_t height,
                                       unsigned char tag)
    {
        Files()->CreateDirectories(path.substr(0, path.find_last_of('/')));
        rendering::PNGManager::GetInstance()->SaveImage(Picture(width, height, tag), true, path);
        return path;
    }

    static util::String Pixels(const rendering::TextureProxy& handle)
    {
        return PixelText(*handle->Get()->Read());
    }

    testsupport::GLWindow m_window;
};

} // namespace renderingtest
