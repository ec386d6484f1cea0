/*
 * Draws rectangles in GL's immediate mode and turns the frame buffer into PNG screenshots. A
 * screenshot goes down a chain: TakeScreenshot picks a free dated name, SaveScreenshot makes the
 * folder and writes the file, and GrabScreenPNG reads the viewport's size of pixels and has
 * PNGManager encode them. The pixels stay bottom row first on the way, as GL delivers them, and
 * the encoder turns them over. SaveTGA stands apart and touches no GL state.
 */
#include "rendering/Renderer.h"

#include "logging/Log.h"
#include "rendering/PNGManager.h"
#include "util/Assert.h"
#include "util/FileSystem.h"
#include "util/LexCast.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>

namespace rendering
{

namespace
{

// Reads the block at the window's lower-left corner tightly packed, whatever the width; the
// caller's pack alignment is put back.
void ReadFrame(int width, int height, GLenum format, void* pixels)
{
    // Has to outlive the read: under GL's default alignment of 4, a row of five 3-byte pixels
    // would take 16 bytes instead of 15 and overrun the buffer.
    const TightPacking packing;
    GL().ReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
}

// Drops the alpha byte of every pixel in place.
void PackRGB(unsigned char* pixels, size_t count)
{
    // Must run front to back, so that no byte is overwritten before it is read: pixel 2 moves from
    // bytes 8-10 to 6-8, after pixel 1 has left bytes 4-6. The buffer keeps its length, with count
    // stale bytes at its end.
    for (size_t i = 0; i < count; ++i)
    {
        pixels[3 * i] = pixels[4 * i];
        pixels[3 * i + 1] = pixels[4 * i + 1];
        pixels[3 * i + 2] = pixels[4 * i + 2];
    }
}

// Today's local date as YYMMDD.
util::String DateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a struct of our own, where localtime would share one static buffer between threads.
    localtime_r(&now, &local);
    char text[16];
    const size_t length = std::strftime(text, sizeof text, "%y%m%d", &local);
    return util::String(text, length);
}

void PutLittleEndian16(unsigned char* at, int value)
{
    // Low byte first whatever the machine's order: 800 is 0x0320 and becomes 0x20, 0x03.
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

} // namespace

// White is also GL's initial colour, so SetColor may skip a first request for white on a new
// context.
Renderer::Renderer() : m_color(1, 1, 1, 1), m_windowBitsPerPixel(32), m_screenshotsWithAlpha(false)
{
}

Renderer::~Renderer() = default;

void Renderer::GetViewport(int& x, int& y, int& width, int& height) const
{
    // The zeros give an empty viewport should GL write nothing.
    GLint viewport[4] = {0, 0, 0, 0};
    GL().GetIntegerv(GL_VIEWPORT, viewport);
    x = viewport[0];
    y = viewport[1];
    width = viewport[2];
    height = viewport[3];
}

void Renderer::DrawRectOutline(math::real x, math::real y, math::real w, math::real h,
                               math::real lineWidth)
{
    const math::real right = x + std::fabs(w), top = y + std::fabs(h), d = lineWidth;
    GLFunctions& gl = GL();
    // Pairs of an outer and an inner corner go round the rectangle. With x = 0, w = 10 and d = 1
    // the outer edge runs from 0 to 10 and the inner from 1 to 9.
    gl.Begin(GL_TRIANGLE_STRIP);
    gl.Vertex2f(x, y);
    gl.Vertex2f(x + d, y + d);
    gl.Vertex2f(right, y);
    gl.Vertex2f(right - d, y + d);
    gl.Vertex2f(right, top);
    gl.Vertex2f(right - d, top - d);
    gl.Vertex2f(x, top);
    gl.Vertex2f(x + d, top - d);
    // The first pair again, which closes the band's left side.
    gl.Vertex2f(x, y);
    gl.Vertex2f(x + d, y + d);
    gl.End();
}

void Renderer::DrawTexturedRect(math::real x, math::real y, math::real w, math::real h,
                                math::real u, math::real v)
{
    GLFunctions& gl = GL();
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, v);
    gl.Vertex2f(x, y);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(x, y + h);
    gl.TexCoord2f(u, 0);
    gl.Vertex2f(x + w, y + h);
    gl.TexCoord2f(u, v);
    gl.Vertex2f(x + w, y);
    gl.End();
}

void Renderer::DrawRect(math::real x, math::real y, math::real w, math::real h)
{
    GLFunctions& gl = GL();
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(x, y);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(x, y + h);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(x + w, y + h);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(x + w, y);
    gl.End();
}

bool Renderer::GrabScreenPNG(util::VectorPOD<char>& out, bool alpha)
{
    int x, y, width, height;
    GetViewport(x, y, width, height);
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // Only a 32-bit window has alpha to read.
    const bool rgba = m_windowBitsPerPixel == 32;
    util::VectorPOD<unsigned char> pixels(count * (rgba ? 4 : 3));
    ReadFrame(width, height, rgba ? GL_RGBA : GL_RGB, pixels.data());
    // SavePNG expects 3 bytes a pixel without alpha, so pixels read as RGBA are packed first;
    // those read as RGB already fit.
    const bool withAlpha = rgba && alpha;
    if (rgba && !alpha)
        PackRGB(pixels.data(), count);
    PNGManager::GetInstance()->SavePNG(pixels.data(), width, height, withAlpha, out);
    return true;
}

bool Renderer::SaveScreenshot(util::String fileName)
{
    if (!util::EndsWithNoCase(fileName, ".png"))
        fileName += ".png";
    try
    {
        util::FileSystem* files = util::FileSystem::GetInstance();
        const size_t slash = fileName.find_last_of('/');
        // A slash at position 0 is the root, which needs no folder made; "shots/a.png" asks for
        // "shots".
        if (slash != util::String::npos && slash > 0)
            files->CreateDirectories(fileName.substr(0, slash));
        // Encoded wholly in memory first, so a failed encoding leaves no partial file.
        util::VectorPOD<char> png;
        if (!GrabScreenPNG(png, m_screenshotsWithAlpha))
            return false;
        files->WriteBinaryFile(fileName, png.data(), png.size());
        logging::Log(logging::LOG_STATUS, "Screenshot saved to \"" + fileName + "\"");
        return true;
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, "Failed so save png: " + util::String(e.what()));
    }
    return false;
}

bool Renderer::TakeScreenshot(const util::String& prefix)
{
    const util::String base = prefix + "_" + DateText() + "_";
    return SaveScreenshot(util::FileSystem::GetInstance()->GetFreeFileName(base, ".png"));
}

void SaveTGA(const util::String& fileName, const void* pixels, int width, int height,
             int bitsPerPixel)
{
    // The header holds each size in 16 bits.
    CODE_ASSERT(width >= 0 && width <= 0xFFFF && height >= 0 && height <= 0xFFFF);
    CODE_ASSERT(bitsPerPixel >= 8 && bitsPerPixel <= 32 && bitsPerPixel % 8 == 0);
    // Multiplied as size_t, since the largest sizes allowed above would overflow an int.
    const size_t pixelBytes = size_t(width) * size_t(height) * size_t(bitsPerPixel / 8);
    util::VectorPOD<unsigned char> file(18 + pixelBytes);
    // The zeros stand for the header fields not set below: no ID text, no colour map, and an
    // origin at the lower left, which makes the rows bottom first.
    std::memset(file.data(), 0, 18);
    file[2] = 2; // uncompressed true colour
    PutLittleEndian16(&file[12], width);
    PutLittleEndian16(&file[14], height);
    file[16] = static_cast<unsigned char>(bitsPerPixel);
    if (pixelBytes)
        std::memcpy(file.data() + 18, pixels, pixelBytes);
    util::FileSystem::GetInstance()->WriteBinaryFile(fileName, file.data(), file.size());
}

} // namespace rendering
