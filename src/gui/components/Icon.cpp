#include "gui/components/Icon.h"

#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "util/Profiler2.h"

#include <GL/gl.h>

namespace gui
{

namespace
{

const rendering::Texture::ImageType kIconImageType = {GL_RGBA, true, {1, 1, 1, 1, 1}};
const rendering::Texture::ImageType kStateImageType = {GL_RGBA, true, {0, 0, 1, 1, 1}};

} // namespace

Icon::Icon(const util::String& textureName)
    : Component(LayoutPtr()), m_texture(LoadIconTexture(textureName))
{
    FitToTexture();
}

Icon::Icon(const TextureHandle& texture) : Component(LayoutPtr()), m_texture(texture)
{
    FitToTexture();
}

Icon::~Icon() = default;

void Icon::SetTexture(const TextureHandle& texture)
{
    if (texture == m_texture)
        return;
    m_texture = texture;
    FitToTexture();
}

// Loads the texture to measure it; a missing image measures as the default texture.
void Icon::FitToTexture()
{
    if (!m_texture || GetSize() != math::Vec2(0, 0))
        return;
    const util::SharedPtr<rendering::Texture> texture = m_texture->Get();
    if (texture)
        SetSize(math::Vec2(math::real(texture->GetWidth()), math::real(texture->GetHeight())));
}

// The texture's first row, the image's bottom one, along the bottom edge: the image shows
// upright in GUI coordinates, which grow downward.
void Icon::DrawComp()
{
    PROFILE2_SECTION("Icon::DrawComp");
    Component::DrawComp();
    const rendering::TexturePtr texture = rendering::UsableTexture(m_texture);
    if (!texture)
        return;
    texture->Bind();
    rendering::Renderer::GetInstance()->DrawTexturedRect(0, 0, GetSize().x, GetSize().y, 1, 1);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

Icon::TextureHandle LoadIconTexture(const util::String& name)
{
    return rendering::TextureManager::GetInstance()->Load(name, kIconImageType);
}

rendering::Texture* IconTextureFromImage(const util::SharedPtr<rendering::ImageRGBA32>& image)
{
    return rendering::TextureFromImage(image, kIconImageType);
}

Icon::TextureHandle LoadStateTexture(const util::String& name)
{
    return rendering::TextureManager::GetInstance()->Load(name, kStateImageType);
}

} // namespace gui
