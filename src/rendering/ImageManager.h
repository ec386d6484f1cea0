#pragma once

#include "rendering/Image.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Singleton.h"

#include <set>

namespace rendering
{

using ImgPtr = ImageRGBA32Ptr;

// Turns image names (full paths, paths below a data directory, bare names with or without
// extension) into loaded images, each loaded once and cached under the keys of its path.
class ImageManager : public util::Pointee, public util::Singleton<ImageManager>
{
public:
    enum Flags : unsigned int
    {
        NO_FLAGS = 0,
        // Existence tests and reads take the file system's in-memory files before the disk.
        INCLUDE_EXTRA_FILES = 1,
        // For names from scene files: only in-memory files and the search directories, no
        // absolute path and no ".." component.
        CONFINED = 2
    };

    ImageManager();
    ~ImageManager() override;

    // Null when the name cannot be found or loaded; a miss is remembered until ClearCache.
    // In-memory files always count; pass CONFINED for names that come from scene files.
    ImgPtr GetImage(util::String name, Flags flags = NO_FLAGS);
    // The path of the file the name refers to, or "" when there is none.
    static util::String FindImage(const util::String& name, Flags flags);
    static util::String FindFile(const util::String& name, Flags flags);
    // True when the path exists, possibly after appending ".png", ".tga", ".bmp" or ".jpg".
    static bool FindWithExtension(util::String& path, Flags flags);
    // The cache keys of a path: without and with its extension, and the same below the data
    // texture or data directory; none for a malformed path.
    static util::StringList MakeKey(const util::String& path);

    void AddImage(const util::String& path, const ImgPtr& image);
    // The warning "Failed to find image" for a name the cache cannot hold (one refused as a
    // scene's): once per name until ClearCache, as for the names the cache remembers.
    void WarnRefused(const util::String& name);
    void ClearCache();
    // Drops the images that only the cache holds; they are read again on their next request.
    void FreeUnused();
    // Loads every path ever added again; holders of earlier images keep them.
    void ReloadImages();

private:
    void StoreUnderKeys(const util::String& path, const ImgPtr& image);

    util::HashMap_Closed<util::String, ImgPtr, util::CaseInsensitiveHasher,
                         util::CaseInsensitiveEquals>
        m_images;
    std::set<util::String> m_loadedFiles;
    std::set<util::String> m_refusedNames;
};

inline ImageManager::Flags operator|(ImageManager::Flags a, ImageManager::Flags b)
{
    return ImageManager::Flags(static_cast<unsigned int>(a) | static_cast<unsigned int>(b));
}

// A name from a scene file may reach no file outside the search directories: not empty, not
// absolute, no ".." component.
bool IsConfinedName(const util::String& name);

// True for names ending in ".png", ".tga", ".bmp", ".jpg" or ".raw", in any letter case.
bool IsImageFileName(const util::String& path);

// Loads one image; never throws, logs the failure and answers null.
ImgPtr TryLoad(const util::String& path, ImageManager::Flags flags);

} // namespace rendering
