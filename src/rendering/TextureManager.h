#pragma once

#include "rendering/ImageManager.h"
#include "rendering/Texture.h"
#include "util/HashMap_Closed.h"
#include "util/Mentor.h"
#include "util/Singleton.h"

#include <cstdint>

namespace rendering
{

// A reloadable texture: loaded on first use, stamped with the frame time at every use.
using TextureProxy = util::SharedPtr<util::Mentor<Texture>>;
using TexturePtr = util::SharedPtr<Texture>;

// The texture the handle shows, loading it if needed; null when the handle is empty or shows
// only the placeholder of an image that failed to load.
TexturePtr UsableTexture(const TextureProxy& handle);

// Textures by image name and type, one handle per pair, registered under every name that
// leads to the same file. Handles whose image is missing show the default texture (64 x 64,
// half-transparent white). Main thread only.
class TextureManager : public util::Pointee, public util::Singleton<TextureManager>
{
public:
    // The cache key: the lower-cased name and the type.
    struct ImagePair
    {
        util::String name;
        Texture::ImageType type;

        bool operator==(const ImagePair& other) const
        {
            return name == other.name && type == other.type;
        }
    };

    struct ImagePairHasher
    {
        uint32_t operator()(const ImagePair& pair) const;
    };

    TextureManager();
    ~TextureManager() override;

    // The cached handle or a new, unloaded one; never null. With "textures" off or an empty
    // name the default handle, uncached. Pass CONFINED for names from scene files.
    TextureProxy Load(util::String name, Texture::ImageType type,
                      ImageManager::Flags flags = ImageManager::NO_FLAGS);
    // Once a frame: forgets textures above 256 x 256 pixels unused for more than 30 s.
    void Flush();
    // Runs the loader again of every handle that shows no texture or the default one, for
    // images that a scene archive has just brought.
    void LoadAll();
    // Loads the program's own images: the data texture directory and the language images.
    void PreloadAll();
    void AddImage(const util::String& name, ImageRGBA32Ptr image);
    // Uncached handles of images in memory.
    static TextureProxy FromImage(ImageRGBA32Ptr image, Texture::ImageType type);
    static TextureProxy FromImage(ImageFloatPtr image, Texture::ImageType type);

private:
    void PreloadDirectory(const util::String& relativePath, int depth);
    void PreloadFiles(const util::String& prefix, const util::StringList& names);
    void Store(const util::String& name, const Texture::ImageType& type,
               const TextureProxy& handle);

    util::HashMap_Closed<ImagePair, TextureProxy, ImagePairHasher> m_textures;
};

// The loaders bound into handles. The image ones log a failure and answer null.
Texture* TextureFromImage(ImageRGBA32Ptr image, Texture::ImageType type);
Texture* TextureFromImageFloat(ImageFloatPtr image, Texture::ImageType type);
// Null when the image manager finds or loads no image (it has logged why).
Texture* TextureFromFile(util::String name, Texture::ImageType type,
                         ImageManager::Flags flags = ImageManager::NO_FLAGS);
Texture* CreateDefaultTexture();

} // namespace rendering
