#pragma once

#include "rendering/Texture.h"
#include "rendering/TextureManager.h"
#include "util/Pointee.h"

namespace app
{

// RGBA, mipmapped, repeated on both axes and linear everywhere: the entities' tiled pictures.
extern const rendering::Texture::ImageType kTiledEntityTextureType;

// One of the program's own pictures that a kind of entity draws with, fetched by name once
// from the texture manager that serves it.
class EntityTexture
{
public:
    EntityTexture(const char* name, const rendering::Texture::ImageType& type);
    ~EntityTexture();
    EntityTexture(const EntityTexture&) = delete;
    EntityTexture& operator=(const EntityTexture&) = delete;

    // Null while the picture is missing.
    rendering::TexturePtr Usable();

private:
    const char* m_name;
    rendering::Texture::ImageType m_type;
    rendering::TextureProxy m_handle;
    // Weak: a manager made anew (a test's) may take the old one's address.
    util::WeakPtr<rendering::TextureManager> m_manager;
};

} // namespace app
