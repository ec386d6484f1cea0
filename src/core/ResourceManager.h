#pragma once

#include "script/Attributes.h"
#include "script/Reflected.h"
#include "util/Singleton.h"

#include <cstddef>
#include <typeinfo>

namespace core
{

// Unloads, reloads and prefetches every graphics resource of the program, so that the window
// and its OpenGL context can be made anew at run time; published as "Resources". It walks the
// registry of live resource handles and keeps no state of its own about them. Main thread
// only, with the window's context current.
class ResourceManager : public script::Reflected, public util::Singleton<ResourceManager>
{
public:
    // What the layers above add; unset, Prefetch builds no circle textures and the counts
    // of their classes answer 0.
    using Action = void (*)();
    using Counter = size_t (*)();
    static void SetCircleTextureMaker(Action maker);
    static void SetPolyEntityCounter(Counter counter);
    static void SetSnapshotCounter(Counter counter);
    static Action GetCircleTextureMaker();
    static Counter GetPolyEntityCounter();
    static Counter GetSnapshotCounter();

    // Writes its defaults into the rendering settings it publishes.
    ResourceManager();
    ~ResourceManager() override;

    void UnloadAll();
    void ReloadAll(bool unloadFirst);
    // Loads every live handle of the resource class, unloading it first when asked to.
    void Reload(const std::type_info& type, bool unloadFirst);
    void ReloadTextures();
    void ReloadTextureResources(bool unloadFirst);
    void ReloadShaders();
    void ReloadFonts();
    void OnShadersChanged();
    // Once the window exists: the circle textures, the program's own images and every
    // shader pair.
    void Prefetch();
    // Bytes of graphics memory over every live graphics resource.
    size_t CalcVRamUsage();
    // Live textures, whoever holds them.
    size_t GetTextureCount();

private:
    void AddCommands();

    util::SharedPtr<script::TAttrib<bool>> m_shaders;
    util::SharedPtr<script::TAttrib<bool>> m_textures;
    util::SharedPtr<script::TAttrib<bool>> m_force16BitTextures;
};

} // namespace core
