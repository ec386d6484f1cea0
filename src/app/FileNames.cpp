/*
 * Converts between the names scenes are shown under and the paths of their files. The ending tests
 * ignore case, and an existing file decides the ending only when the name brings none.
 */
#include "app/FileNames.h"

#include "util/FileSystem.h"

namespace app
{

namespace
{

const util::String kSceneEndings[] = {".vxn", ".vxz"};
const util::String kRelativeSceneDir = "scenes/";

util::String WithoutPrefix(const util::String& text, const util::String& prefix)
{
    return util::StartsWith(text, prefix) ? text.substr(prefix.size()) : text;
}

} // namespace

util::String GetSceneShortName(const util::String& fileName)
{
    const util::String sceneDir = util::FileSystem::GetInstance()->GetSceneDir();
    // At most one prefix goes, the full directory being tried first.
    util::String name = util::StartsWith(fileName, sceneDir)
                            ? fileName.substr(sceneDir.size())
                            : WithoutPrefix(fileName, kRelativeSceneDir);
    // Only one ending is cut: "scenes/Demo.VXZ" becomes "Demo", while "a.vxn.vxz" becomes "a.vxn".
    for (const util::String& ending : kSceneEndings)
        if (util::EndsWithNoCase(name, ending))
            return name.substr(0, name.size() - ending.size());
    return name;
}

util::String GetSceneFilePath(const util::String& name)
{
    const util::FileSystem& files = *util::FileSystem::GetInstance();
    const util::String path =
        name.find('/') == util::String::npos ? files.GetSceneDir() + name : name;
    // A name that already has an ending is returned without looking at the disk.
    for (const util::String& ending : kSceneEndings)
        if (util::EndsWithNoCase(path, ending))
            return path;
    // An archive wins over a text file of the same name, and a new scene is an archive.
    if (files.Exists(path + ".vxz", true))
        return path + ".vxz";
    if (files.Exists(path + ".vxn", true))
        return path + ".vxn";
    return path + ".vxz";
}

util::String SceneNameFromPath(util::String path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash != util::String::npos)
        path.erase(0, slash + 1);
    // Only the text ending is dropped: "x/Demo.vxn" gives "Demo", but "x/Demo.vxz" gives
    // "Demo.vxz".
    if (util::EndsWithNoCase(path, ".vxn"))
        path.erase(path.size() - 4);
    return path;
}

} // namespace app
