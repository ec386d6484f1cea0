#include <GL/gl.h>

#include "app/entities/EntityTexture.h"

namespace app
{

const rendering::Texture::ImageType kTiledEntityTextureType{
    GL_RGBA, true, rendering::Texture::Sampling{0, 0, 1, 1, 1}};

EntityTexture::EntityTexture(const char* name, const rendering::Texture::ImageType& type)
    : m_name(name), m_type(type)
{
}

EntityTexture::~EntityTexture() = default;

// A manager made anew (a test's) hands out handles of its own.
rendering::TexturePtr EntityTexture::Usable()
{
    rendering::TextureManager* manager = rendering::TextureManager::GetInstance();
    if (manager != m_manager.Get())
    {
        m_handle = manager->Load(m_name, m_type);
        m_manager = manager;
    }
    return rendering::UsableTexture(m_handle);
}

} // namespace app
