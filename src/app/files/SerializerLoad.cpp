// The reading side of scene files: a name resolved to a file, the file read by its ending,
// the text run as scene code, and the scene framed or the Vexolet placed afterwards.

#include "app/base/Defaults.h"
#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/GeomEntity.h"
#include "app/files/ArchiveWriter.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "math/Math.h"
#include "physics/Simulation.h"
#include "rendering/ImageManager.h"
#include "rendering/TextureManager.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/SceneCode.h"
#include "util/Assert.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <algorithm>
#include <cmath>

namespace app
{

namespace
{

const util::String kTextEndings[] = {".vxn", ".cfg"};
const util::String kArchiveEnding = ".vxz";
const util::String kImageEndings[] = {".png", ".tga", ".bmp", ".jpg", ".raw"};
// Set before a full load runs the text: a text that sets the pan itself keeps its view.
const math::Vec2 kCameraMarker(1337.42f, -42.1337f);
// A scene may load scenes, each load costing this share of its step budget: one that loaded
// itself twice would otherwise load two to the power of the call depth scenes.
const uint64_t kLoadsPerStepBudget = 64;
// Files before version 4 stood on a floor.
const math::Vec3 kOldFloor(0, 1, 1000);

template <size_t N> bool EndsWithAny(const util::String& name, const util::String (&endings)[N])
{
    for (const util::String& ending : endings)
        if (util::EndsWithNoCase(name, ending))
            return true;
    return false;
}

bool IsTextFile(const util::String& name)
{
    return EndsWithAny(name, kTextEndings);
}

bool IsArchive(const util::String& name)
{
    return util::EndsWithNoCase(name, kArchiveEnding);
}

bool IsOldFormat(const util::String& text)
{
    return util::StartsWith(text, "version = ") || util::StartsWith(text, "{");
}

// After the last separator before the final character; a name without one stays whole.
util::String LastPathComponent(const util::String& name)
{
    if (name.size() < 2)
        return name;
    const size_t slash = name.find_last_of("/\\", name.size() - 2);
    return slash == util::String::npos ? name : name.substr(slash + 1);
}

// Steps 1 to 3 of a load: the first existing candidate, or "" with the reason logged.
util::String ResolveScenePath(const util::String& name)
{
    const util::FileSystem& files = *util::FileSystem::GetInstance();
    const util::String dirs[] = {util::String(), files.GetSceneDir(), files.GetVexoletDir()};
    util::String path = name;
    if (!IsTextFile(name) && !IsArchive(name))
    {
        if (files.Exists(name, false))
        {
            logging::Log(logging::LOG_ERROR, "Unknown file ending on " + name);
            return util::String();
        }
        path = name + ".vxn";
        for (const util::String& dir : dirs)
            if (files.Exists(dir + name + kArchiveEnding, false))
                path = name + kArchiveEnding;
    }
    for (const util::String& dir : dirs)
        if (files.Exists(dir + path, false))
            return dir + path;
    logging::Log(logging::LOG_ERROR, "Could not find file \"" + name + "\"");
    return util::String();
}

} // namespace

// What a file holds, read and parsed whole before the scene is touched.
struct Serializer::SceneFile
{
    util::String path;
    util::String text;
    // Images of an archive under their last path component.
    std::vector<std::pair<util::String, util::VectorPOD<char>>> images;
    bool archive = false;
    bool oldFormat = false;
    // The text in the current format; null when it does not parse.
    script::CodeBlockPtr code;
    // A text that does not parse and a statement that fails throw, instead of being reported.
    bool strict = false;
};

void Serializer::ReadSceneFile(SceneFile& file)
{
    if (IsTextFile(file.path))
    {
        file.text = util::FileSystem::GetInstance()->ReadTextFile(file.path);
        return;
    }
    if (!IsArchive(file.path))
        THROW(FileReadException, "Unrecognized file-ending on " + file.path);
    file.archive = true;
    const util::SharedPtr<util::Zip> zip = util::Zip::Open(file.path, 0);
    VerifyChecksums(zip);
    bool hasScene = false;
    for (const util::String& member : zip->GetContentList())
    {
        if (member == kSceneMember)
            hasScene = true;
        else if (member == kThumbnailMember || member == kChecksumMember)
            continue;
        else if (EndsWithAny(member, kImageEndings))
        {
            file.images.emplace_back(LastPathComponent(member), util::VectorPOD<char>());
            zip->ReadFile(member, file.images.back().second);
        }
        else
            logging::Log(logging::LOG_WARNING, "Unknown non-image file in .vxz: " + member);
    }
    if (!hasScene)
        THROW(FileReadException, file.path + " lacked a " + kSceneMember);
    util::VectorPOD<char> bytes;
    zip->ReadFile(kSceneMember, bytes);
    // An empty member has no buffer at all.
    file.text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

// The old format is parsed by its own reader.
void Serializer::ParseSceneFile(SceneFile& file, const util::String& sceneName)
{
    file.oldFormat = IsOldFormat(file.text);
    if (file.oldFormat)
        return;
    script::Parser& parser = *script::Parser::GetInstance();
    file.code = file.strict ? parser.ParseSceneCodeOrThrow(file.text, sceneName)
                            : parser.ParseSceneCode(file.text, sceneName, file.path);
}

// The archive's images come first, so that the textures the text names find them.
GroupPtr Serializer::RunSceneFile(const SceneFile& file, const util::String& sceneName)
{
    util::FileSystem& files = *util::FileSystem::GetInstance();
    for (const auto& [name, bytes] : file.images)
        files.AddExtraFile(name, bytes.data(), bytes.size(), file.path);
    BeginReading();
    if (file.oldFormat)
    {
        logging::Log(logging::LOG_STATUS, "Old (pre beta 4) file type detected");
        DeserializeOld(file.text, sceneName);
    }
    else if (file.code)
    {
        // A text that states no version is of the current one, whatever was read before.
        FileInfo::GetInstance()->m_version = kSceneFormatVersion;
        script::Parser& parser = *script::Parser::GetInstance();
        if (file.strict)
        {
            // One by one: a block reports a failing statement and runs the next.
            for (const script::ExpressionPtr& statement : file.code->GetStatements())
                statement->Evaluate(parser.GetRootScope(), parser.GetSettings());
            parser.Update();
        }
        else
            parser.Execute(file.code);
        Scene::GetInstance()->SortByZDepth();
        ApplyOldBorders();
    }
    ApplyOldGravity();
    if (file.archive)
    {
        rendering::ImageManager::GetInstance()->ClearCache();
        if (rendering::TextureManager::s_instance)
            rendering::TextureManager::GetInstance()->LoadAll();
    }
    return m_loadedGroup;
}

GroupPtr Serializer::DeserializeFile(const util::String& path)
{
    SceneFile file;
    file.path = path;
    ReadSceneFile(file);
    const util::String sceneName = SceneNameFromPath(path);
    ParseSceneFile(file, sceneName);
    return RunSceneFile(file, sceneName);
}

GroupPtr Serializer::Deserialize(const util::String& text, const util::String& sceneName)
{
    SceneFile file;
    file.text = text;
    ParseSceneFile(file, sceneName);
    return RunSceneFile(file, sceneName);
}

GroupPtr Serializer::DeserializeOrThrow(const util::String& text, const util::String& sceneName)
{
    SceneFile file;
    file.text = text;
    file.strict = true;
    ParseSceneFile(file, sceneName);
    return RunSceneFile(file, sceneName);
}

// "borders" of App, from before shapes had their own, goes to the shapes just read.
void Serializer::ApplyOldBorders()
{
    Shell& shell = GetShell();
    const script::VariablePtr borders = shell.GetAppObject().FindVariable("borders");
    if (!borders)
        return;
    // A value of another kind is dropped without a word.
    const script::ObjectPtr value = borders->GetValue();
    if (value && value->IsKind(script::KIND_BOOL))
        try
        {
            const bool draw = script::ObjectToValue<bool>(value);
            for (const EntityPtr& entity : m_loadedGroup->m_entities)
                if (dynamic_cast<GeomEntity*>(entity.Get()))
                {
                    const script::VariablePtr drawBorder = entity->FindVariable("drawBorder");
                    if (script::ObjectToValue<bool>(drawBorder->GetValue()) != draw)
                        drawBorder->SetValue(script::ToObject(draw));
                }
        }
        catch (const std::exception&)
        {
            // A setter that fails leaves the rest as they are.
        }
    shell.GetAppObject().RemoveVariable("borders");
}

namespace
{

// The offset from straight down, in (-pi, pi]; 0 for what has no angle.
math::real GravityOffset(const math::Vec2& gravity)
{
    const double pi = M_PI;
    double angle = gravity.x == 0 && gravity.y == 0
                       ? pi / 2
                       : std::atan2(double(gravity.y), double(gravity.x)) + pi / 2;
    if (!std::isfinite(angle))
        return 0;
    angle = std::fmod(angle, 2 * pi);
    while (angle <= -pi)
        angle += 2 * pi;
    while (angle > pi)
        angle -= 2 * pi;
    return std::fabs(angle) < 1e-7 ? 0 : math::real(angle);
}

// Two numbers.
bool IsVector(const script::ObjectPtr& value)
{
    if (!value || !value->IsKind(script::KIND_LIST))
        return false;
    const script::ObjectList items = script::ObjectToValue<script::ObjectList>(value);
    return items.size() == 2 &&
           std::all_of(items.begin(), items.end(),
                       [](const script::ObjectPtr& item)
                       { return item && item->IsKind(script::KIND_INT | script::KIND_FLOAT); });
}

} // namespace

// "gravity" of Sim, a vector before strength and angle were apart.
void Serializer::ApplyOldGravity()
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const script::VariablePtr gravity = sim.FindVariable("gravity");
    if (!gravity)
        return;
    // A value of another kind is dropped without a word.
    if (IsVector(gravity->GetValue()))
        try
        {
            const math::Vec2 vector = script::ObjectToValue<math::Vec2>(gravity->GetValue());
            sim.FindVariable("gravityStrength")->SetValue(script::ToObject(vector.Length()));
            sim.FindVariable("gravityAngleOffset")
                ->SetValue(script::ToObject(float(GravityOffset(vector))));
        }
        catch (const std::exception&)
        {
            // A setter that fails leaves the rest as they are.
        }
    sim.RemoveVariable("gravity");
}

void Serializer::Load(const util::String& name, bool import)
{
    if (script::SceneCode::IsRunning())
    {
        // Past the budget the step throws, before anything is read or cleared.
        script::SceneCode::CountSteps(script::SceneCode::GetStepBudget() / kLoadsPerStepBudget + 1);
    }
    SceneFile file;
    file.path = ResolveScenePath(name);
    if (file.path.empty())
        return;
    logging::Log(logging::LOG_STATUS, "Loading " + file.path + "...");
    // Everything that can fail before the scene changes, so that a failure leaves it as it was.
    ReadSceneFile(file);
    const util::String sceneName = SceneNameFromPath(file.path);
    ParseSceneFile(file, sceneName);
    // After the parser's report of the syntax error.
    if (!file.oldFormat && !file.code)
    {
        logging::Log(logging::LOG_ERROR,
                     "Scene \"" + file.path + "\" not loaded: its text does not parse");
        return;
    }
    FileInfo& info = *FileInfo::GetInstance();
    const util::String keptTexts[] = {info.m_filePath, info.m_title.Get(), info.m_author.Get(),
                                      info.m_description.Get()};
    if (!import)
        PrepareFullLoad(name, file.path);
    const GroupPtr group = RunSceneFile(file, sceneName);
    Scene& scene = *Scene::GetInstance();
    if (info.m_version.Get() < kSceneFormatVersion)
        scene.AddDefaultPlane(kOldFloor);
    if (scene.m_title.Get().empty())
        scene.SetFileName(SceneNameFromPath(file.path));
    if (import)
    {
        PlaceImport(group);
        info.m_filePath = keptTexts[0];
        info.m_title = keptTexts[1];
        info.m_author = keptTexts[2];
        info.m_description = keptTexts[3];
        logging::Log(logging::LOG_STATUS, "Imported vexolet " + name);
    }
    else
    {
        FrameLoadedScene();
        logging::Log(logging::LOG_STATUS, "Loaded scene " + name);
    }
}

void Serializer::PrepareFullLoad(const util::String& name, const util::String& path)
{
    Scene& scene = *Scene::GetInstance();
    scene.ResetScene();
    scene.RemoveAllEntities();
    FileInfo& info = *FileInfo::GetInstance();
    info.m_filePath = path;
    info.m_title = GetSceneShortName(name);
    info.m_author = util::String();
    info.m_description = util::String();
    scene.SetFileName(info.m_title.Get());
    scene.GetCamera().SetPan(kCameraMarker);
}

// A text that placed the camera keeps its view; the file's texts become the scene's.
void Serializer::FrameLoadedScene()
{
    Scene& scene = *Scene::GetInstance();
    Camera& camera = scene.GetCamera();
    if (camera.GetPan() == kCameraMarker)
    {
        scene.FitCamera();
        if (const GroupPtr tracked = camera.GetTrackedGroup())
        {
            const math::Vec2 centre = tracked->CalcCenterByWeight(true);
            if (std::isfinite(centre.x) && std::isfinite(centre.y))
            {
                camera.SetPan(centre);
                const math::real angle = camera.GetTrackedAngle(tracked);
                if (std::isfinite(angle))
                    camera.SetRotation(angle);
            }
        }
    }
    const FileInfo& info = *FileInfo::GetInstance();
    if (!info.m_title.Get().empty())
        scene.SetFileName(info.m_title.Get());
    if (!info.m_author.Get().empty() && info.m_author.Get() != scene.m_author.Get())
        scene.m_author = info.m_author.Get();
    if (!info.m_description.Get().empty())
        scene.m_description = info.m_description.Get();
}

// Selected, centred under the pointer and in front; a group without a finite box (planes
// only) stays where it is, since its centre is no point.
void Serializer::PlaceImport(GroupPtr group)
{
    Scene& scene = *Scene::GetInstance();
    scene.Select(group);
    const math::BoundingBox2 box = group->CalcAABB();
    const math::Vec2 centre = (box.min + box.max) * math::real(0.5);
    if (std::isfinite(centre.x) && std::isfinite(centre.y))
    {
        const math::Vec2 offset = GetShell().GetMousePos() - centre;
        scene.TransformGroup(group, math::TMat2D<float>(1, 0, offset.x, offset.y), false);
    }
    scene.BringToFront(group);
    if (Defaults::GetInstance()->GetGlueToWorld())
        group->GlueToWorld();
}

void LoadHelper(const script::ObjectPtr& argument, bool import)
{
    const util::String name = script::ObjectToValue<util::String>(argument);
    Serializer::GetInstance()->Load(name, import);
}

} // namespace app
