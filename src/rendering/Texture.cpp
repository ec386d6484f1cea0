/*
 * Uploads an image into an OpenGL 2D texture, sets its filtering and wrapping, and copies pixels
 * into it or back out. The image type given at construction drives both the upload and the
 * parameters, and it keeps the requested format even when a smaller one is uploaded. Apart from
 * Bind, the operations bind the texture for their own work and leave texture 0 bound on the active
 * unit, so callers must bind again before drawing.
 */
#include "rendering/Texture.h"

#include "util/Assert.h"
#include "util/Profiler.h"

#include <GL/glew.h>

#include <algorithm>

namespace rendering
{

// A change of the 16-bit setting reaches an existing texture only when it is built again.
TextureSettings g_textureSettings;

namespace
{

// The 16-bit stand-ins of the colour formats; every other format is uploaded as asked.
GLint UploadFormat(uint32_t requested)
{
    if (!g_textureSettings.force16BitTextures)
        return GLint(requested);
    if (requested == GL_RGB)
        return GL_RGB5;
    if (requested == GL_RGBA)
        return GL_RGB5_A1;
    return GLint(requested);
}

size_t BytesPerPixel(uint32_t internalFormat)
{
    switch (internalFormat)
    {
    case GL_ALPHA:
        return 1;
    case GL_ALPHA16:
    case GL_DEPTH_COMPONENT16:
    case GL_ALPHA16F_ARB:
        return 2;
    case GL_RGB:
    case GL_DEPTH_COMPONENT24:
        return 3;
    case GL_RGBA:
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_COMPONENT32:
    case GL_ALPHA32F_ARB:
        return 4;
    case GL_RGB16:
        return 6;
    case GL_RGBA16:
    case GL_RGBA16F_ARB:
        return 8;
    case GL_RGBA32F_ARB:
        return 16;
    default:
        DATA_ASSERT(!"Bad image format");
        return 0;
    }
}

// Without mipmaps the mipmapLinear value is ignored, because a mipmap filter on a texture with
// only level 0 makes it incomplete and GL would not sample it. With mipmaps, minLinear 1 and
// mipmapLinear 0 give GL_LINEAR_MIPMAP_NEAREST: smooth within a level, with a hard step between
// levels.
GLint MinFilter(const Texture::ImageType& type)
{
    const bool linear = type.sampling.minLinear;
    if (!type.mipmap)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (type.sampling.mipmapLinear)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
}

} // namespace

bool IsDepthFormat(uint32_t internalFormat)
{
    return internalFormat == GL_DEPTH_COMPONENT || internalFormat == GL_DEPTH_COMPONENT16 ||
           internalFormat == GL_DEPTH_COMPONENT24 || internalFormat == GL_DEPTH_COMPONENT32;
}

// The name a passing exception is noted under; the compiler's own would shorten the type.
const char* const kConstructor = "rendering::Texture::Texture(rendering::AbstractImagePtr, const "
                                 "rendering::Texture::ImageType&)";

Texture::Texture(AbstractImagePtr image, const ImageType& type)
    : m_image(image), m_width(0), m_height(0), m_type(type), m_id(0)
{
    const AbstractImage& source = *m_image;
    m_width = source.GetWidth();
    m_height = source.GetHeight();
    // The size is already stored by now, and the ID stays 0, which tells the destructor there is
    // nothing to delete.
    if (!IsGLLoaded())
        return;
    GLFunctions& gl = GL();
    try
    {
        PASS_ON_AS(kConstructor, gl.GenTextures(1, &m_id));
        PASS_ON_AS(kConstructor, gl.BindTexture(GL_TEXTURE_2D, m_id));
        const void* data = source.GetData();
        const GLenum format = source.GetGLFormat();
        const GLenum componentType = source.GetGLType();
        const GLint internalFormat = UploadFormat(m_type.internalFormat);
        const GLsizei width = GLsizei(m_width), height = GLsizei(m_height);
        if (m_type.mipmap)
            PASS_ON_AS(kConstructor, gl.Build2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height,
                                                       format, componentType, data));
        else
            PASS_ON_AS(kConstructor, gl.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height,
                                                   0, format, componentType, data));
        PASS_ON_AS(kConstructor, gl.BindTexture(GL_TEXTURE_2D, m_id));
        // Parameters belong to the bound texture, so this has to come before the binding is reset
        // to 0.
        PASS_ON_AS(kConstructor, ApplyParameters());
        PASS_ON_AS(kConstructor, gl.BindTexture(GL_TEXTURE_2D, 0));
    }
    catch (...)
    {
        // No destructor runs for a half-made texture: its GL name goes here.
        if (m_id)
            gl.DeleteTextures(1, &m_id);
        // Passed on so that the creator decides: NullOnFailure in the texture manager turns it
        // into null.
        throw;
    }
}

Texture::~Texture()
{
    // ID 0 means no GL object was made, so the GL functions are not touched.
    if (m_id)
    {
        GL().DeleteTextures(1, &m_id);
        m_id = 0;
    }
}

void Texture::ApplyParameters() const
{
    GLFunctions& gl = GL();
    const GLint clamp = GLEW_ARB_texture_border_clamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    const Sampling& sampling = m_type.sampling;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampling.clampS ? clamp : GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampling.clampT ? clamp : GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(m_type));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                     sampling.magLinear ? GL_LINEAR : GL_NEAREST);
    if (!IsDepthFormat(m_type.internalFormat))
        return;
    // Depth textures are set up for shadow lookups: a sample compares the r coordinate with the
    // stored depth, passes when r is less or equal, and gives the result in all channels through
    // GL_INTENSITY.
    gl.TexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// In 64 bits: a mipmapped 16384 x 16384 RGBA texture needs 2^32 * 4 / 3 bytes.
size_t Texture::MemoryUsage() const
{
    // The mipmap chain adds 1/4 + 1/16 + ..., about a third. A 256 x 256 RGBA texture takes 262144
    // bytes, or 349525 with mipmaps; multiplying before dividing keeps the integer result exact to
    // the byte.
    size_t bytes = size_t(m_width) * size_t(m_height) * BytesPerPixel(m_type.internalFormat);
    if (m_type.mipmap)
        bytes = bytes * 4 / 3;
    return bytes;
}

bool Texture::HasMultiTexturing()
{
    return HasActiveTextureARB();
}

void Texture::Bind(int unit) const
{
    DATA_ASSERT(HasMultiTexturing());
    // Each unit has its own binding, so the unit is selected first. Unit 2 becomes GL_TEXTURE0_ARB
    // + 2.
    GL().ActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    GL().BindTexture(GL_TEXTURE_2D, m_id);
}

void Texture::Copy(int width, int height)
{
    const util::ProfileScope profile("Texture::Copy");
    GLFunctions& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, m_id);
    // Writes into the existing storage of level 0, so size and format stay as they are; a
    // rectangle larger than that level is a GL error.
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

ImageRGBA32Ptr Texture::Read() const
{
    const util::ProfileScope profile("Read");
    // Texture 0 may have any size: reading it into an image of ours could overrun it.
    CODE_ASSERT(m_id != 0);
    GLFunctions& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, m_id);
    // GLU scales mipmapped images to powers of two: level 0 may not have the image's size.
    GLint width = GLint(m_width), height = GLint(m_height);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // Clamping at 0 keeps a negative size from turning into a huge unsigned one.
    const ImageRGBA32Ptr image(
        new ImageRGBA32(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0))));
    {
        const TightPacking packing;
        gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       image->GetPixels().GetData().data());
    }
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return image;
}

void Texture::SetSampling(const Sampling& sampling)
{
    // Stored first, because ApplyParameters reads the sampling from m_type.
    m_type.sampling = sampling;
    GLFunctions& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, m_id);
    ApplyParameters();
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

} // namespace rendering
