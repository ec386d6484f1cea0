#pragma once

#include "gui/Component.h"
#include "util/String.h"

namespace rendering
{
class ImageRGBA32;
class Texture;
} // namespace rendering

namespace gui
{

// One texture drawn over the component's size. An icon still sized (0, 0) when it gets a
// texture takes the texture's size in pixels; later textures leave a set size alone.
class Icon : public Component
{
public:
    // rendering::TextureProxy, without the texture manager's header.
    using TextureHandle = util::SharedPtr<util::Mentor<rendering::Texture>>;

    // Mipmapped RGBA, clamped, every filter linear.
    explicit Icon(const util::String& textureName);
    // The handle may be null: the icon then shows only its border.
    explicit Icon(const TextureHandle& texture);
    ~Icon() override;

    void SetTexture(const TextureHandle& texture);
    const TextureHandle& GetTexture() const { return m_texture; }

    // The border, then the texture unless its image is missing.
    void DrawComp() override;

private:
    void FitToTexture();

    TextureHandle m_texture;
};

using IconPtr = util::SharedPtr<Icon>;

// The tools' pictures and others shown at their own size: mipmapped RGBA, clamped, every
// filter linear. The second makes such a texture from an image in memory; null, logged, when
// the upload fails.
Icon::TextureHandle LoadIconTexture(const util::String& name);
rendering::Texture* IconTextureFromImage(const util::SharedPtr<rendering::ImageRGBA32>& image);

// The state pictures of check boxes and radio buttons: mipmapped RGBA, repeating, every filter
// linear.
Icon::TextureHandle LoadStateTexture(const util::String& name);

} // namespace gui
