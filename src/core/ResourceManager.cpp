/*
 * Loads and unloads graphics resources by walking the registry of live handles, from script
 * commands, attribute changes and window creation alike. Each such walk first copies the registry
 * into weak pointers and then passes the handles to Run one by one, which skips the dead and logs
 * failures. When the window is made anew, UnloadAll has to run while the old context still exists
 * and ReloadAll once the new one is ready. The two statistics at the end read the registry
 * directly.
 */
#include "core/ResourceManager.h"

#include "gui/Font.h"
#include "gui/Runtime.h"
#include "logging/Log.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMesh.h"
#include "rendering/GL.h"
#include "rendering/ImageManager.h"
#include "rendering/Shader.h"
#include "rendering/ShaderManager.h"
#include "rendering/Texture.h"
#include "rendering/TextureManager.h"
#include "script/Commands.h"
#include "script/MirroredAttributes.h"
#include "util/Callback.h"
#include "util/Mentor.h"

#include <string>
#include <vector>

namespace core
{

namespace
{

// Hooks for classes of higher layers. They are static, so they can be set before the manager
// exists, and null means not set.
ResourceManager::Action s_circleTextureMaker = nullptr;
ResourceManager::Counter s_polyEntityCounter = nullptr;
ResourceManager::Counter s_snapshotCounter = nullptr;

using MentorWeakPtr = util::WeakPtr<util::AbstractMentor>;
using MentorTracker = util::ClassTracker<util::AbstractMentor>;

// The handles live now, in registry order. Loaders make handles and unload callbacks drop
// them, which a walk over the registry itself would not survive.
std::vector<MentorWeakPtr> LiveMentors()
{
    std::vector<MentorWeakPtr> mentors;
    mentors.reserve(MentorTracker::s_instances.size());
    for (MentorTracker* entry : MentorTracker::s_instances)
        mentors.emplace_back(static_cast<util::AbstractMentor*>(entry));
    return mentors;
}

enum class Step
{
    LOAD,
    UNLOAD
};

// One broken resource must not leave every later one unloaded: a handle that throws is
// logged with its type and the walk goes on. The type is read first, as a handle may die
// inside its own call.
void Run(const MentorWeakPtr& handle, Step step)
{
    util::AbstractMentor* mentor = handle.Get();
    if (!mentor)
        return;
    const util::String failure = util::String(step == Step::LOAD ? "Loading " : "Unloading ") +
                                 mentor->GetType().name() + " failed";
    try
    {
        if (step == Step::LOAD)
            mentor->Load();
        else
            mentor->Unload();
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, failure + ": " + e.what());
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR, failure);
    }
}

void RunOnEvery(Step step)
{
    // Handles made during the walk are not in the copy and so are not visited by it.
    for (const MentorWeakPtr& handle : LiveMentors())
        Run(handle, step);
}

size_t Count(ResourceManager::Counter counter)
{
    return counter ? counter() : 0;
}

// The GUI takes a plain function pointer, so this finds the instance at the time of the call.
void ReloadFontsOfService()
{
    ResourceManager::GetInstance()->ReloadFonts();
}

} // namespace

void ResourceManager::SetCircleTextureMaker(Action maker)
{
    s_circleTextureMaker = maker;
}

void ResourceManager::SetPolyEntityCounter(Counter counter)
{
    s_polyEntityCounter = counter;
}

void ResourceManager::SetSnapshotCounter(Counter counter)
{
    s_snapshotCounter = counter;
}

ResourceManager::Action ResourceManager::GetCircleTextureMaker()
{
    return s_circleTextureMaker;
}

ResourceManager::Counter ResourceManager::GetPolyEntityCounter()
{
    return s_polyEntityCounter;
}

ResourceManager::Counter ResourceManager::GetSnapshotCounter()
{
    return s_snapshotCounter;
}

ResourceManager::ResourceManager()
    : Reflected("Resources", util::WeakPtr<script::ClassObject>()),
      m_shaders(
          script::CreateMirror(this, "shaders", rendering::ShaderManager::s_shadersOn, false)),
      m_textures(
          script::CreateMirror(this, "textures", rendering::g_textureSettings.textures, true)),
      m_force16BitTextures(script::CreateMirror(
          this, "force16BitTextures", rendering::g_textureSettings.force16BitTextures, false))
{
    AddCommands();
    // The callbacks are added after the mirrors have been created, so writing the defaults does
    // not start a reload.
    m_shaders->AddCallback(util::MakeCallback(&ResourceManager::OnShadersChanged, this));
    // The bound true is unloadFirst: textures already loaded are dropped and made again under the
    // new setting.
    m_force16BitTextures->AddCallback(
        util::MakeCallback(&ResourceManager::ReloadTextureResources, this, true));
    gui::SetFontReloader(&ReloadFontsOfService);
    ReleaseAtExit();
}

ResourceManager::~ResourceManager()
{
    // Otherwise the GUI could still call ReloadFontsOfService, which would ask for an instance
    // that is gone.
    gui::SetFontReloader(nullptr);
}

void ResourceManager::AddCommands()
{
    AddMemberCmd<ResourceManager>("unloadAll", &ResourceManager::UnloadAll);
    AddVoidCmd("loadAll", [this] { ReloadAll(false); });
    AddVoidCmd("reloadAll", [this] { ReloadAll(true); });
    AddMemberCmd<ResourceManager>("reloadTextures", &ResourceManager::ReloadTextures);
    AddMemberCmd<ResourceManager>("reloadShaders", &ResourceManager::ReloadShaders);
    AddMemberCmd<ResourceManager, size_t>("vramUsage", &ResourceManager::CalcVRamUsage);
    AddMemberCmd<ResourceManager, size_t>("textureCount", &ResourceManager::GetTextureCount);
    // The counter is looked up at each call, so one that is set after this command was added still
    // takes effect.
    AddCmd("polyEntCount", [] { return script::ToObject(Count(s_polyEntityCounter)); });
    AddCmd("polyCount", []
           { return script::ToObject(size_t(util::ClassTracker<physics::Polygon>::GetCount())); });
    AddCmd(
        "polyMeshCount", []
        { return script::ToObject(size_t(util::ClassTracker<physics::PolygonMesh>::GetCount())); });
    AddCmd("snapshotCount", [] { return script::ToObject(Count(s_snapshotCounter)); });
}

void ResourceManager::UnloadAll()
{
    logging::Log(logging::LOG_DETAIL, "Destroying GL resources");
    RunOnEvery(Step::UNLOAD);
}

// With unloadFirst everything is unloaded before anything is loaded. Textures go first, then
// shaders if they are on, then a walk over all live handles. That last walk reaches the textures
// and shaders again, so a resource's Load must put up with being called when it is already loaded.
void ResourceManager::ReloadAll(bool unloadFirst)
{
    if (unloadFirst)
    {
        logging::Log(logging::LOG_DETAIL, "Unloading the old");
        RunOnEvery(Step::UNLOAD);
        rendering::ImageManager::GetInstance()->FreeUnused();
    }
    Reload(typeid(rendering::Texture), unloadFirst);
    if (m_shaders->Get())
        Reload(typeid(rendering::Shader), unloadFirst);
    logging::Log(logging::LOG_DETAIL, "Loading the rest...");
    RunOnEvery(Step::LOAD);
    // Counts live handles, including those whose loading threw and was merely logged.
    logging::Log(logging::LOG_STATUS,
                 std::to_string(MentorTracker::GetCount()) + " resources loaded");
}

void ResourceManager::Reload(const std::type_info& type, bool unloadFirst)
{
    logging::Log(logging::LOG_DETAIL, util::String("Reloading ") + type.name());
    for (const MentorWeakPtr& handle : LiveMentors())
    {
        // A handle may have died through an earlier one's callback, so it is tested before its
        // type is read. The comparison is exact: a class derived from the wanted one does not
        // match.
        if (!handle.Get() || handle.Get()->GetType() != type)
            continue;
        // Unloads and loads handle by handle, so the other resources of the class stay loaded
        // meanwhile. Run looks the handle up again for each step, since unloading may drop it, and
        // a failed unload does not keep the load from being tried.
        if (unloadFirst)
            Run(handle, Step::UNLOAD);
        Run(handle, Step::LOAD);
    }
}

void ResourceManager::ReloadTextures()
{
    rendering::ImageManager::GetInstance()->FreeUnused();
    Reload(typeid(rendering::Texture), true);
}

// Unlike ReloadTextures, this leaves the image manager alone and lets the caller decide about
// unloading.
void ResourceManager::ReloadTextureResources(bool unloadFirst)
{
    Reload(typeid(rendering::Texture), unloadFirst);
}

void ResourceManager::ReloadShaders()
{
    Reload(typeid(rendering::Shader), true);
}

void ResourceManager::ReloadFonts()
{
    Reload(typeid(gui::Font), true);
}

// Switching shaders off reloads nothing: the drawing code stops using them.
void ResourceManager::OnShadersChanged()
{
    // Before a window exists there is no context to build shaders in; ReloadAll reads the
    // attribute when the window is made, so a value set early is not lost.
    if (!rendering::IsGLLoaded() || !m_shaders->Get())
        return;
    logging::Log(logging::LOG_DETAIL, "LoadClass<Shader>");
    Reload(typeid(rendering::Shader), true);
}

void ResourceManager::Prefetch()
{
    logging::Log(logging::LOG_STATUS, "Prefetching resources...");
    if (s_circleTextureMaker)
        s_circleTextureMaker();
    rendering::TextureManager::GetInstance()->PreloadAll();
    rendering::ShaderManager::GetInstance()->LoadAll();
}

// A resource that cannot tell its size counts nothing; the sum goes on.
size_t ResourceManager::CalcVRamUsage()
{
    size_t total = 0;
    // Walks the registry itself rather than a copy, so MemoryUsage must neither make nor destroy a
    // graphics resource.
    for (util::ClassTracker<rendering::GraphicsResource>* entry :
         util::ClassTracker<rendering::GraphicsResource>::s_instances)
    {
        try
        {
            total += static_cast<const rendering::GraphicsResource*>(entry)->MemoryUsage();
        }
        catch (const std::exception& e)
        {
            util::ReportSwallowed(e, WHERE);
        }
        catch (...)
        {
            util::ReportUnknownSwallowed(WHERE);
        }
    }
    return total;
}

size_t ResourceManager::GetTextureCount()
{
    size_t count = 0;
    // The dynamic_cast also counts classes derived from Texture, which the exact type test in
    // Reload passes over.
    for (util::ClassTracker<rendering::GraphicsResource>* entry :
         util::ClassTracker<rendering::GraphicsResource>::s_instances)
        if (dynamic_cast<const rendering::Texture*>(
                static_cast<const rendering::GraphicsResource*>(entry)))
            ++count;
    return count;
}

} // namespace core
