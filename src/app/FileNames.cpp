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
    util::String name = util::StartsWith(fileName, sceneDir)
                            ? fileName.substr(sceneDir.size())
                            : WithoutPrefix(fileName, kRelativeSceneDir);
    for (const util::String& ending : kSceneEndings)
        if (util::EndsWithNoCase(name, ending))
            return name.substr(0, name.size() - ending.size());
    return name;
}

} // namespace app
