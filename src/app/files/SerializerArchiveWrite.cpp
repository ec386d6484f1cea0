#include "app/entities/GeomEntity.h"
#include "app/files/ArchiveWriter.h"
#include "app/files/SceneStatements.h"
#include "app/files/Serializer.h"
#include "logging/Log.h"
#include "rendering/ImageManager.h"
#include "util/FileSystem.h"
#include "util/VectorPOD.h"
#include "util/Zip.h"

#include <ctime>
#include <set>
#include <utility>
#include <vector>

namespace app
{

namespace
{

// Texture names come from scene files: only image files may go into an archive that the
// user then passes on, never "config.cfg" or a file a crafted name leads to.
bool IsStorableTexture(const util::String& path)
{
    for (const char* ending : {".png", ".tga", ".bmp", ".jpg"})
        if (util::EndsWithNoCase(path, ending))
            return true;
    return false;
}

// The distinct image files of the entities' textures, in ascending byte order.
std::set<util::String> CollectTexturePaths(const std::vector<EntityPtr>& entities)
{
    const rendering::ImageManager::Flags flags =
        rendering::ImageManager::INCLUDE_EXTRA_FILES | rendering::ImageManager::CONFINED;
    std::set<util::String> paths;
    // Many entities share a few textures: each name is looked up on disk, or warned about,
    // once.
    std::set<util::String> names;
    for (const EntityPtr& entity : entities)
    {
        const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get());
        if (!shape)
            continue;
        util::String name = shape->GetTextureName();
        if (name.empty() || names.count(name))
            continue;
        const util::String path = rendering::ImageManager::FindImage(name, flags);
        if (!path.empty() && IsStorableTexture(path))
            paths.insert(path);
        else
            logging::Log(logging::LOG_WARNING, "Failed to serialize texture \"" + name + "\"");
        names.insert(std::move(name));
    }
    return paths;
}

// Every member carries one fixed time, so that the same scene makes the same bytes: the
// start of 2000 in local time, which the zip library stores as local time again.
time_t MemberTime()
{
    std::tm start{};
    start.tm_year = 100;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    return std::mktime(&start);
}

// Relative to the work directory when the file lies under it.
util::String GetMemberName(const util::String& path)
{
    const util::String& workDir = util::FileSystem::GetInstance()->GetWorkDir();
    if (!workDir.empty() && util::StartsWithNoCase(path, workDir))
        return path.substr(workDir.size());
    return path;
}

void AddTexture(ArchiveWriter& writer, const util::String& path)
{
    std::vector<char> bytes;
    util::FileSystem::GetInstance()->ReadFile(path, bytes, true);
    if (!bytes.empty())
        writer.AddMember(GetMemberName(path), std::move(bytes));
}

void AddMembers(ArchiveWriter& writer, const util::String& text,
                const std::vector<EntityPtr>& entities)
{
    // The text outlives the archive's closing.
    writer.AddLastingMember(kSceneMember, text.data(), text.size());
    util::VectorPOD<char> thumbnail;
    Serializer::MakeThumbnail(thumbnail);
    if (!thumbnail.empty())
        writer.AddMember(kThumbnailMember, thumbnail.data(), thumbnail.size());
    SerializeTextureList(writer, entities);
    const util::String checksums = writer.m_checksums.str();
    writer.m_archive->AddFile(kChecksumMember, checksums.data(), checksums.size());
}

} // namespace

void WriteSceneArchive(const util::String& text, const util::String& path,
                       const std::vector<EntityPtr>& entities)
{
    if (util::FileSystem::GetInstance()->Exists(path, false))
        logging::Log(logging::LOG_STATUS, "Overwriting old \"" + path + "\"");
    ArchiveWriter writer;
    // Written beside the old file, which it replaces only once closed whole.
    writer.m_archive = util::Zip::Open(path, util::Zip::OPEN_CREATE | util::Zip::OPEN_TRUNCATE);
    try
    {
        writer.m_archive->SetMemberTime(MemberTime());
        AddMembers(writer, text, entities);
        writer.m_archive->Close();
    }
    catch (...)
    {
        // Released unclosed, the archive would be written with the members it has.
        writer.m_archive->Discard();
        throw;
    }
}

void SerializeTextureList(ArchiveWriter& writer, const std::vector<EntityPtr>& entities)
{
    for (const util::String& path : CollectTexturePaths(entities))
    {
        try
        {
            AddTexture(writer, path);
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_WARNING, "Failed to serialize \"" + path + "\": " + e.what());
        }
        catch (...)
        {
            logging::Log(logging::LOG_WARNING, "Failed to serialize \"" + path + "\"");
        }
    }
}

} // namespace app
