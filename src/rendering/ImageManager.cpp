/*
 * Turns picture names into shared decoded images. GetImage looks a name up in the cache and, on a
 * miss, searches the directories, decodes the file it finds and stores the result under several
 * keys. Failures are cached as null images, so a missing or broken file is not searched for again
 * while its entry lasts. Names looked up with CONFINED must pass IsConfinedName, and their newly
 * decoded pictures are charged to a pixel budget that StartSceneImageBudget sets back to zero. The
 * paths tried outlive the cache, so that ReloadImages can decode them anew.
 */
#include "rendering/ImageManager.h"

#include "rendering/SceneImageBudget.h"

#include "util/Assert.h"
#include "util/FileSystem.h"
#include "util/LexCast.h"

#include <algorithm>
#include <map>
#include <vector>

namespace rendering
{

namespace
{

// A raw picture counts as an image file but is missing from the search list below, so it is found
// only when its name spells out the extension.
const char* const kImageExtensions[] = {".png", ".tga", ".bmp", ".jpg", ".raw"};
// The extensions a bare name may stand for, in the order they are tried.
const char* const kSearchExtensions[] = {"png", "tga", "bmp", "jpg"};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

bool IsConfinedName(const util::String& name)
{
    if (name.empty() || IsSeparator(name[0]))
        return false;
    size_t start = 0;
    // Runs one step past the last character so that the final component is checked too: "a/.." is
    // refused, while "a..b" passes because only a whole component counts.
    for (size_t i = 0; i <= name.size(); ++i)
        if (i == name.size() || IsSeparator(name[i]))
        {
            if (name.compare(start, i - start, "..") == 0)
                return false;
            start = i + 1;
        }
    return true;
}

bool IsImageFileName(const util::String& path)
{
    for (const char* extension : kImageExtensions)
        if (util::EndsWithNoCase(path, extension))
            return true;
    return false;
}

namespace
{

// Shared by all managers in the process, not kept per instance.
uint64_t s_scenePixelBudget = DEFAULT_SCENE_PIXEL_BUDGET;
uint64_t s_scenePixels = 0;
bool s_sceneBudgetReported = false;

bool FitsSceneBudget(const ImageRGBA32& image, const util::String& path)
{
    const uint64_t pixels = uint64_t(image.GetWidth()) * image.GetHeight();
    // Subtracting instead of adding avoids overflow, and the first test keeps the subtraction from
    // wrapping. With a budget of 100 and 70 used, a picture of 40 fails (70 > 60) and is not
    // charged, so a later one of 30 still fits.
    if (pixels <= s_scenePixelBudget && s_scenePixels <= s_scenePixelBudget - pixels)
    {
        s_scenePixels += pixels;
        return true;
    }
    if (!s_sceneBudgetReported)
    {
        s_sceneBudgetReported = true;
        logging::Log(logging::LOG_WARNING, "The scene's images pass the budget of " +
                                               util::ToString(s_scenePixelBudget) +
                                               " decoded pixels; \"" + path +
                                               "\" and the images beyond it are not loaded");
    }
    return false;
}

} // namespace

// No exception leaves this function: each failure is logged and becomes a null image, which
// callers cache like any other.
ImgPtr TryLoad(const util::String& path, ImageManager::Flags flags)
{
    try
    {
        if (!(flags & ImageManager::INCLUDE_EXTRA_FILES))
            return ImageRGBA32::LoadFile(path);
        std::vector<char> bytes;
        util::FileSystem::GetInstance()->ReadFile(path, bytes, true);
        // The path goes along with the bytes because TGA and raw pictures are recognised by the
        // ending of their name.
        return ImageRGBA32::LoadFileFromData(bytes.data(), bytes.size(), path);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        logging::Log(logging::LOG_ERROR, e.what());
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
        logging::Log(logging::LOG_ERROR,
                     "Unknown exception caught while trying to load image \"" + path + "\"");
    }
    return ImgPtr();
}

ImageManager::ImageManager() = default;

ImageManager::~ImageManager() = default;

// On success path holds the name that exists, possibly with an extension appended; on failure it
// is unchanged.
bool ImageManager::FindWithExtension(util::String& path, Flags flags)
{
    const util::FileSystem* files = util::FileSystem::GetInstance();
    const bool extraFiles = flags & INCLUDE_EXTRA_FILES;
    // A scene file's name reaches pictures only, not the settings beside them.
    if (files->Exists(path, extraFiles) && (!(flags & CONFINED) || IsImageFileName(path)))
        return true;
    // A name that already ends in a searched extension gets no second one: a missing "a.png" is
    // not tried as "a.png.tga".
    for (const char* extension : kSearchExtensions)
        if (util::EndsWithNoCase(path, extension))
            return false;
    for (const char* extension : kSearchExtensions)
    {
        const util::String candidate = path + "." + extension;
        if (files->Exists(candidate, extraFiles))
        {
            path = candidate;
            return true;
        }
    }
    return false;
}

util::String ImageManager::FindFile(const util::String& name, Flags flags)
{
    const util::FileSystem* files = util::FileSystem::GetInstance();
    const util::String directories[] = {files->GetDataTextureDir(), files->GetTextureDir(),
                                        files->GetDataDir(), files->GetWorkDir()};
    util::String candidate = name;
    // A confined name is never tried as it stands, only below the directories listed above.
    if (!(flags & CONFINED) && FindWithExtension(candidate, flags))
        return candidate;
    for (const util::String& directory : directories)
    {
        // Plain concatenation, so each directory string has to end in its own separator.
        candidate = directory + name;
        if (FindWithExtension(candidate, flags))
            return candidate;
    }
    return util::String();
}

util::String ImageManager::FindImage(const util::String& name, Flags flags)
{
    if ((flags & CONFINED) && !IsConfinedName(name))
        return util::String();
    const util::String found = FindFile(name, flags);
    if (!found.empty())
        return found;
    // Then the last component alone, for names whose directory is not ours.
    if (name.size() < 2)
        return util::String();
    // Starting at the second to last character skips a trailing separator; the size check above
    // keeps the subtraction from wrapping. "walls/old/brick.png" is retried as "brick.png".
    const size_t separator = name.find_last_of("/\\", name.size() - 2);
    if (separator == util::String::npos)
        return util::String();
    return FindFile(name.substr(separator + 1), flags);
}

// Expects a dot and three letters at the end; any other path gets no keys. With a data directory
// "data/", "data/a/b.png" yields "data/a/b", "data/a/b.png", "a/b" and "a/b.png".
util::StringList ImageManager::MakeKey(const util::String& path)
{
    if (path.size() < 5 || path[path.size() - 4] != '.')
    {
        logging::Log(logging::LOG_WARNING, "Bad image path: \"" + path + "\"");
        return util::StringList();
    }
    util::String base = path.substr(0, path.size() - 4);
    const util::String extension = path.substr(path.size() - 4);
    std::replace(base.begin(), base.end(), '\\', '/');
    util::StringList keys = {base, base + extension};

    const util::FileSystem* files = util::FileSystem::GetInstance();
    for (const util::String& directory : {files->GetDataTextureDir(), files->GetDataDir()})
        if (util::StartsWithNoCase(base, directory))
        {
            const util::String relative = base.substr(directory.size());
            keys.push_back(relative);
            keys.push_back(relative + extension);
            break;
        }
    return keys;
}

ImgPtr ImageManager::GetImage(util::String name, Flags flags)
{
    flags = flags | INCLUDE_EXTRA_FILES;
    std::replace(name.begin(), name.end(), '\\', '/');
    // A refused name must not reach the cache either, which may hold images of any path.
    if ((flags & CONFINED) && !IsConfinedName(name))
    {
        // Not stored as a null image, since a caller without CONFINED may rightly ask for the same
        // name.
        WarnRefused(name);
        return ImgPtr();
    }
    const auto cached = m_images.find(name);
    // May be a remembered failure, returned as null. A cached picture is not charged to the budget
    // again.
    if (cached != m_images.end())
        return cached->second;
    const util::String path = FindImage(name, flags);
    if (path.empty())
    {
        m_images.insert(name, ImgPtr());
        logging::Log(logging::LOG_WARNING, "Failed to find image \"" + name + "\"");
        return ImgPtr();
    }
    ImgPtr image = TryLoad(path, flags);
    if (!image)
        logging::Log(logging::LOG_WARNING, "Failed to load image \"" + path + "\"");
    else if ((flags & CONFINED) && !FitsSceneBudget(*image, path))
        image = ImgPtr();
    // Done for null images too, so that ReloadImages tries the path again.
    AddImage(path, image);
    // Under the name too: an archive's picture lies in the work directory, whose paths give
    // no key that a bare name would find, and its failure would be met and warned anew.
    m_images.insert(name, image);
    return image;
}

void SetScenePixelBudget(uint64_t pixels)
{
    s_scenePixelBudget = pixels;
}

// Resets the count and the one-time warning but leaves the cache alone.
void StartSceneImageBudget()
{
    s_scenePixels = 0;
    s_sceneBudgetReported = false;
}

void ImageManager::AddImage(const util::String& path, const ImgPtr& image)
{
    m_loadedFiles.insert(path);
    StoreUnderKeys(path, image);
}

void ImageManager::StoreUnderKeys(const util::String& path, const ImgPtr& image)
{
    for (const util::String& key : MakeKey(path))
        m_images.insert(key, image);
}

void ImageManager::WarnRefused(const util::String& name)
{
    // The insertion succeeds only the first time, so each name is warned about once until
    // ClearCache.
    if (m_refusedNames.insert(name).second)
        logging::Log(logging::LOG_WARNING, "Failed to find image \"" + name + "\"");
}

// Keeps m_loadedFiles, so a later ReloadImages still loads those paths. Images referenced
// elsewhere live on.
void ImageManager::ClearCache()
{
    m_images.clear();
    m_refusedNames.clear();
}

// An image sits under several keys: it is unused when those entries hold every reference.
void ImageManager::FreeUnused()
{
    // Keyed by raw pointer, because a shared one would raise the very count being compared. An
    // image under four keys with a reference count of 4 is unused; a count of 5 means someone else
    // holds it.
    std::map<const ImageRGBA32*, int32_t> cacheReferences;
    for (const auto& entry : m_images)
        if (entry.second)
            ++cacheReferences[entry.second.Get()];
    // Decided for all images before anything is erased, as each erased entry lowers a reference
    // count.
    std::set<const ImageRGBA32*> unused;
    for (const auto& [image, references] : cacheReferences)
        if (image->GetRefCount() == references)
            unused.insert(image);
    for (auto it = m_images.begin(); it != m_images.end();)
    {
        // Null is never in the set, so remembered failures stay cached.
        if (unused.count(it->second.Get()))
            it = m_images.erase(it);
        else
            ++it;
    }
}

// Makes new image objects; holders of the old ones keep those until they ask again. The scene
// budget is neither checked nor charged here.
void ImageManager::ReloadImages()
{
    m_images.clear();
    for (const util::String& path : m_loadedFiles)
        StoreUnderKeys(path, TryLoad(path, INCLUDE_EXTRA_FILES));
}

} // namespace rendering
