/*
 * Finds or creates shared texture handles by name and image type, and supplies the loaders those
 * handles run. A request first consults the cache; on a miss it creates a handle, caches it, then
 * searches for the file and caches the same handle under the names of the file it found. Pixels
 * are read only when a handle is loaded. Cache keys are lower-cased names with forward slashes
 * plus the full image type, so one picture asked for with two types makes two textures. Flush
 * drops large entries that have gone unused, while the preload methods fill the cache ahead of
 * use.
 */
#include "rendering/TextureManager.h"

#include "logging/Log.h"
#include "util/Assert.h"
#include "util/FileSystem.h"
#include "util/Hashers.h"
#include "util/LexCast.h"
#include "util/Profiler2.h"
#include "util/Time.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>

namespace rendering
{

namespace
{

using TextureMentor = util::Mentor<Texture>;

// Mipmapped RGBA, repeating, every filter linear: what the program's own images ask for.
const Texture::ImageType kStandardType = {GL_RGBA, true, {0, 0, 1, 1, 1}};

// Measured between g_frameTime and the handle's stamp.
const double kUnusedSeconds = 30.0;
// 256 x 256 pixels and less stay cached for the whole run.
const uint64_t kSmallTexturePixels = 65536;
// Far deeper than any texture folder of ours; a link cycle ends here.
const int kMaxPreloadDepth = 32;

const char* const kPreloadExtensions[] = {".png", ".tga", ".bmp", ".jpg"};

// ASCII letters only, so that bytes from 0x80 keep their value in any locale.
util::String LowerAscii(util::String text)
{
    std::transform(text.begin(), text.end(), text.begin(), util::LowerAsciiByte);
    return text;
}

TextureProxy DefaultHandle()
{
    return TextureMentor::s_default;
}

// A texture of the image, or null after a detail-level report naming the loader.
Texture* NullOnFailure(AbstractImagePtr image, const Texture::ImageType& type, const char* file,
                       long line, const char* loader)
{
    // Both image loaders come through here, so a failed upload reaches the handle as null and not
    // as an exception.
    try
    {
        return new Texture(image, type);
    }
    catch (const std::exception& e)
    {
        util::ReportSwallowed(e, util::Where(file, line, loader));
    }
    catch (...)
    {
        util::ReportUnknownSwallowed(util::Where(file, line, loader));
    }
    return nullptr;
}

} // namespace

// The shifts give each 0 or 1 sampling value a bit of its own: the standard type contributes 16 ^
// 64 ^ 256 = 336. The raw words are hashed just as operator== compares them, so 1 and 2 make
// different keys although both mean true.
uint32_t TextureManager::ImagePairHasher::operator()(const ImagePair& pair) const
{
    const Texture::ImageType& type = pair.type;
    const Texture::Sampling& sampling = type.sampling;
    const uint32_t s = util::DefaultHasher()(pair.name) * util::kHashFactor3;
    return s ^ type.internalFormat ^ (type.mipmap ? 0x1337u : 0u) ^ sampling.clampS ^
           (sampling.clampT << 2) ^ (sampling.minLinear << 4) ^ (sampling.magLinear << 6) ^
           (sampling.mipmapLinear << 8);
}

TextureManager::TextureManager()
{
    TextureMentor::s_default = TextureProxy(new TextureMentor(&CreateDefaultTexture));
    // The cached handles and the default must leave the live-handle registry, a static object
    // itself, before it goes at exit.
    ReleaseAtExit();
    std::atexit([] { TextureMentor::s_default = TextureProxy(); });
}

TextureManager::~TextureManager() = default;

TextureProxy TextureManager::Load(util::String name, Texture::ImageType type,
                                  ImageManager::Flags flags)
{
    // Nothing is cached on this path, so the same request finds its real texture once textures are
    // switched on again.
    if (!g_textureSettings.textures || name.empty())
        return DefaultHandle();
    // Done before the confinement check and the key, so "a\b.png" and "a/b.png" are judged alike
    // and share an entry.
    std::replace(name.begin(), name.end(), '\\', '/');
    // Refused before the cache, which may hold textures of any path.
    if ((flags & ImageManager::CONFINED) && !IsConfinedName(name))
    {
        ImageManager::GetInstance()->WarnRefused(name);
        return DefaultHandle();
    }
    // Only the key is lower-cased; the loader and the file search get the name in its own case.
    // The flags are not part of the key, so a cached handle keeps those of the request that made
    // it.
    const ImagePair key = {LowerAscii(name), type};
    static util::Profiler2::Section s_section("TextureManager::Load");
    const uint32_t start = util::GetTicks();
    const auto cached = m_textures.find(key);
    s_section.AddPass(util::GetTicks() - start);
    if (cached != m_textures.end())
        return cached->second;

    // Everything is captured by value, because the loader runs after this call has returned and
    // may run again on a reload.
    const TextureProxy handle(
        new TextureMentor([name, type, flags] { return TextureFromFile(name, type, flags); }));
    // Cached before the file search, so a name without a file is remembered too and the search is
    // not repeated for it.
    m_textures.insert(key, handle);
    const util::String path =
        ImageManager::FindImage(name, flags | ImageManager::INCLUDE_EXTRA_FILES);
    if (path.empty())
        return handle;
    Store(path, type, handle);
    // A later request by any of these names with the same type then shares this handle instead of
    // loading the file twice.
    for (const util::String& alias : ImageManager::MakeKey(path))
        Store(alias, type, handle);
    return handle;
}

void TextureManager::Store(const util::String& name, const Texture::ImageType& type,
                           const TextureProxy& handle)
{
    // Lower-cased as in Load, which would otherwise never find the entry.
    m_textures.insert(ImagePair{LowerAscii(name), type}, handle);
}

// Erasing only removes the cache's reference: whoever still holds the handle keeps it, and the
// next Load of that name makes a new one. An exception ends the pass, and the entries not yet
// visited stay.
void TextureManager::Flush()
{
    try
    {
        // Entries showing the default texture are recognised by this pointer and kept, since
        // dropping them would free no memory of their own.
        const util::SharedPtr<Texture> fallback = DefaultHandle()->Get();
        for (auto it = m_textures.begin(); it != m_textures.end();)
        {
            const TextureProxy handle = it->second;
            if (g_frameTime - handle->m_stamp <= kUnusedSeconds)
            {
                ++it;
                continue;
            }
            // Of the textures unused for over 30 seconds, one of 256 x 256 (65536 pixels) stays
            // and one of 256 x 257 (65792) goes.
            const util::SharedPtr<Texture> texture = handle->Get();
            // In 64 bits: the 32-bit product of a huge texture could wrap below the limit.
            if (!texture || texture == fallback ||
                uint64_t(texture->GetWidth()) * texture->GetHeight() <= kSmallTexturePixels)
                ++it;
            else
                it = m_textures.erase(it);
        }
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
    }
}

void TextureManager::LoadAll()
{
    const TextureProxy fallback = DefaultHandle();
    for (auto& entry : m_textures)
    {
        TextureMentor& handle = *entry.second;
        // Entries showing the default texture are tried again along with those never loaded.
        // Several names may share one handle; once it has loaded its own texture, the other names
        // skip it.
        if (!handle.m_resource || (fallback && handle.m_resource == fallback->m_resource))
            handle.ForceLoad();
    }
}

void TextureManager::PreloadAll()
{
    PreloadDirectory(util::String(), 0);
    const util::FileSystem* files = util::FileSystem::GetInstance();
    const util::String languageDir = files->GetLanguageDir();
    // The whole directory serves as prefix here, whereas names from the texture directory are
    // given relative to it.
    PreloadFiles(languageDir, files->GetFiles(languageDir, "*.png"));
}

void TextureManager::PreloadDirectory(const util::String& relativePath, int depth)
{
    // The top directory is depth 0, so folders down to depth 32 are read.
    if (depth > kMaxPreloadDepth)
        return;
    const util::FileSystem* files = util::FileSystem::GetInstance();
    const util::String directory = files->GetDataTextureDir() + relativePath;
    PreloadFiles(relativePath, files->GetFiles(directory, "*"));
    // Skipping names with a leading dot also keeps "." and ".." out of the recursion. The slash
    // added to the path matters, as file names are appended to it directly.
    for (const util::String& child : files->GetDirectories(directory))
        if (!child.empty() && child[0] != '.')
            PreloadDirectory(relativePath + child + "/", depth + 1);
}

void TextureManager::PreloadFiles(const util::String& prefix, const util::StringList& names)
{
    for (const util::String& name : names)
    {
        const bool image = std::any_of(std::begin(kPreloadExtensions), std::end(kPreloadExtensions),
                                       [&name](const char* extension)
                                       { return util::EndsWithNoCase(name, extension); });
        // The outer Load only yields the handle; the second call reads the pixels. Only requests
        // for the standard type profit from this, since the type is part of the key.
        if (image)
            Load(prefix + name, kStandardType)->Load();
    }
}

// Makes a picture in memory available to Load under a name. Load finds it only when asked for the
// standard type, and since slashes are not converted here, the name must use forward ones.
void TextureManager::AddImage(const util::String& name, ImageRGBA32Ptr image)
{
    const Texture::ImageType type = kStandardType;
    m_textures.insert(
        ImagePair{LowerAscii(name), type},
        TextureProxy(new TextureMentor([image, type] { return TextureFromImage(image, type); })));
}

// Not cached: each call makes a new handle. The loader holds the image, so the texture can be
// rebuilt after an unload.
TextureProxy TextureManager::FromImage(ImageRGBA32Ptr image, Texture::ImageType type)
{
    return TextureProxy(new TextureMentor([image, type] { return TextureFromImage(image, type); }));
}

TextureProxy TextureManager::FromImage(ImageFloatPtr image, Texture::ImageType type)
{
    return TextureProxy(
        new TextureMentor([image, type] { return TextureFromImageFloat(image, type); }));
}

// The reports name the loaders in full; the compiler's own names would shorten the types.
Texture* TextureFromImage(ImageRGBA32Ptr image, Texture::ImageType type)
{
    return NullOnFailure(
        image, type, __FILE__, __LINE__,
        "rendering::Texture* rendering::TextureFromImage(rendering::ImageRGBA32Ptr, "
        "rendering::Texture::ImageType)");
}

Texture* TextureFromImageFloat(ImageFloatPtr image, Texture::ImageType type)
{
    return NullOnFailure(image, type, __FILE__, __LINE__,
                         "rendering::Texture* rendering::TextureFromImageFloat("
                         "rendering::ImageFloatPtr, rendering::Texture::ImageType)");
}

// Answers null when there is no image. Unlike the loaders for images in memory, it lets exceptions
// of the texture's constructor pass to the caller.
Texture* TextureFromFile(util::String name, Texture::ImageType type, ImageManager::Flags flags)
{
    const ImgPtr image = ImageManager::GetInstance()->GetImage(name, flags);
    if (!image)
        return nullptr;
    return new Texture(image, type);
}

Texture* CreateDefaultTexture()
{
    const ImageRGBA32Ptr image(new ImageRGBA32(64, 64, ""));
    util::Array2DPOD<ImageRGBA32::Pixel>& pixels = image->GetPixels();
    // Every pixel is white with alpha 127 of 255, about half opaque.
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            pixels(x, y) = ImageRGBA32::Pixel(255, 255, 255, 127);
    return new Texture(image, kStandardType);
}

TexturePtr UsableTexture(const TextureProxy& handle)
{
    return util::UsableResource(handle);
}

} // namespace rendering
