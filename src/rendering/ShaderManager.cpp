/*
 * Keeps one shared handle per shader name; the pair of source files is read only when a handle is
 * loaded. Failures in that loader are logged and end as null instead of an exception. All names
 * share the s_shadersOn flag: the first failed support check clears it, and later loads then stop
 * before touching the driver or the files.
 */
#include "rendering/ShaderManager.h"

#include "logging/Log.h"
#include "util/FileSystem.h"

#include <boost/bind/bind.hpp>

#include <cstdlib>

namespace rendering
{

bool ShaderManager::s_shadersOn = true;

namespace
{
void ReleaseDefaultShaderAtExit()
{
    util::Mentor<Shader>::s_default = ShaderHandle();
}
} // namespace

// Handles leave the registry of live handles as they die, so all of them go at exit before
// the registry does.
ShaderManager::ShaderManager()
{
    util::Mentor<Shader>::s_default = ShaderHandle(new util::Mentor<Shader>(&MakeDefaultShader));
    std::atexit(ReleaseDefaultShaderAtExit);
    ReleaseAtExit();
}

ShaderManager::~ShaderManager() = default;

ShaderHandle ShaderManager::GetShader(const util::String& name)
{
    // For a new name the map makes a null handle, which the next step fills; later calls get that
    // same handle.
    ShaderHandle& handle = m_shaders[name];
    if (!handle)
        handle = ShaderHandle(new util::Mentor<Shader>(boost::bind(&LoadShaderPair, name)));
    return handle;
}

void ShaderManager::LoadAll()
{
    const util::String suffix = ".frag";
    // Cutting the five characters of the suffix turns "glow.frag" into "glow", the name GetShader
    // expects.
    for (const util::String& file :
         util::FileSystem::GetInstance()->GetFiles(GetShaderDir(), "*" + suffix))
        GetShader(file.substr(0, file.size() - suffix.size()))->Load();
}

util::String ShaderManager::GetShaderDir()
{
    return util::FileSystem::GetInstance()->GetShaderDir() + "default/";
}

Shader* ShaderManager::LoadShaderPair(const util::String& name)
{
    if (!s_shadersOn)
        return nullptr;
    try
    {
        AssertShaderSupport();
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR,
                     "This computer does not support shaders: " + util::String(e.what()));
        // With the flag off the message is logged once, not again for every shader.
        s_shadersOn = false;
        return nullptr;
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR, "This computer does not support shaders.");
        s_shadersOn = false;
        return nullptr;
    }
    try
    {
        const util::FileSystem* files = util::FileSystem::GetInstance();
        const util::String vertexSource = files->ReadTextFile(GetShaderDir() + name + ".vert");
        const util::String fragmentSource = files->ReadTextFile(GetShaderDir() + name + ".frag");
        // A compile or link error thrown here costs only this shader, since the handlers below
        // leave s_shadersOn alone.
        return new Shader(vertexSource, fragmentSource, name);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR,
                     "Failed to load shader \"" + name + "\": " + util::String(e.what()));
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR, "Failed to load shader \"" + name + "\": Unknown error.");
    }
    return nullptr;
}

Shader* ShaderManager::MakeDefaultShader()
{
    return new Shader("", "", "[NAME MISSING]");
}

util::SharedPtr<Shader> UsableShader(const ShaderHandle& handle)
{
    return util::UsableResource(handle);
}

} // namespace rendering
