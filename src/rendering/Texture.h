#pragma once

#include "rendering/GL.h"
#include "rendering/GraphicsResource.h"
#include "rendering/Image.h"

#include <cstddef>
#include <cstdint>

namespace rendering
{

// Published by the runtime core ("Resources".textures and force16BitTextures) and the
// application ("App".HQPolygons); read at every use.
struct TextureSettings
{
    // Off makes every texture request answer the default texture.
    bool textures = true;
    // Uploads RGB and RGBA as GL_RGB5 and GL_RGB5_A1.
    bool force16BitTextures = false;
    // Polygon distance textures in 16 bits over a ten times wider range.
    bool hqPolygons = false;
};

extern TextureSettings g_textureSettings;

// An OpenGL 2D texture of an image. Made before OpenGL is loaded it has no GL object (ID 0)
// and never gets one: its handle builds a new texture when it is loaded again.
class Texture : public GraphicsResource
{
public:
    // Truth values are 32-bit words: 0 false, anything else true.
    struct Sampling
    {
        uint32_t clampS;
        uint32_t clampT;
        uint32_t minLinear;
        uint32_t magLinear;
        // Between mipmap levels; only with mipmaps.
        uint32_t mipmapLinear;

        bool operator==(const Sampling& other) const
        {
            return clampS == other.clampS && clampT == other.clampT &&
                   minLinear == other.minLinear && magLinear == other.magLinear &&
                   mipmapLinear == other.mipmapLinear;
        }
    };

    struct ImageType
    {
        // The requested GL internal format (GL_RGBA, GL_ALPHA, ...).
        uint32_t internalFormat;
        bool mipmap;
        Sampling sampling;

        bool operator==(const ImageType& other) const
        {
            return internalFormat == other.internalFormat && mipmap == other.mipmap &&
                   sampling == other.sampling;
        }
    };

    // Throws the null-handle error, before any GL call, for a null image.
    Texture(AbstractImagePtr image, const ImageType& type);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // From the stored size and requested format, also for a texture without a GL object.
    size_t MemoryUsage() const override;

    // On the active unit; the caller enables GL_TEXTURE_2D.
    void Bind() const { GL().BindTexture(kGLTexture2D, m_id); }
    // Leaves that unit active; callers of units above 0 switch back themselves.
    void Bind(int unit) const;
    // The lower-left pixels of the read buffer into level 0.
    void Copy(int width, int height);
    void Copy() { Copy(int(m_width), int(m_height)); }
    // Level 0 as a new RGBA image.
    ImageRGBA32Ptr Read() const;
    void SetSampling(const Sampling& sampling);

    static bool HasMultiTexturing();

    const AbstractImagePtr& GetImage() const { return m_image; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    const ImageType& GetImageType() const { return m_type; }
    uint32_t GetID() const { return m_id; }

private:
    // On the bound texture.
    void ApplyParameters() const;

    AbstractImagePtr m_image;
    uint32_t m_width;
    uint32_t m_height;
    ImageType m_type;
    uint32_t m_id;
};

bool IsDepthFormat(uint32_t internalFormat);

} // namespace rendering
