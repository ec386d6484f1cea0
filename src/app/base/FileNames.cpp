/*
 * Converts between the names scenes are shown under and the paths of their files, using the two
 * scene endings and the scene directory.
 */
#include "app/base/FileNames.h"

#include "util/FileSystem.h"

namespace app
{

namespace
{

const util::String kSceneEndings[] = {".vxn", ".vxz"};
} // namespace

util::String GetSceneShortName(const util::String& fileName)
{
    util::String name = fileName;
    for (const util::String& ending : kSceneEndings)
        if (util::EndsWithNoCase(name, ending))
        {
            name.erase(name.size() - ending.size());
            // At most one ending comes off: without the break, "a.vxz.vxn" would lose ".vxn" and
            // then ".vxz" too.
            break;
        }
    const util::String sceneDir = util::FileSystem::GetInstance()->GetSceneDir();
    if (util::StartsWithNoCase(name, sceneDir))
        name.erase(0, sceneDir.size());
    return name;
}

util::String GetSceneFilePath(const util::String& name)
{
    const util::FileSystem& files = *util::FileSystem::GetInstance();
    const util::String path =
        name.find('/') == util::String::npos ? files.GetSceneDir() + name : name;
    // A path that already has an ending is returned as it is, without a look at whether the file
    // exists.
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
    // Only the text ending goes, unlike in GetSceneShortName: "dir/a.vxn" gives "a", but
    // "dir/a.vxz" gives "a.vxz".
    if (util::EndsWithNoCase(path, ".vxn"))
        path.erase(path.size() - 4);
    return path;
}

} // namespace app
