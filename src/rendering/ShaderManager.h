#pragma once

#include "rendering/ShaderVariable.h"
#include "util/Singleton.h"

#include <map>

namespace rendering
{

// Hands out shaders by name as reloadable handles. A shader N is the pair N.vert and N.frag of
// the shader directory, built on the handle's first load; a name without files, a driver
// without shaders and shaders switched off all fall back to the inert "[NAME MISSING]" shader.
class ShaderManager : public util::Pointee, public util::Singleton<ShaderManager>
{
public:
    // Makes the default handle of every shader handle.
    ShaderManager();
    ~ShaderManager() override;

    // The one handle of the name (letter case counts); it is not loaded here.
    ShaderHandle GetShader(const util::String& name);
    // Loads the shader of every ".frag" file of the shader directory.
    void LoadAll();

    // The data directory's "shaders/default/".
    static util::String GetShaderDir();
    // The loader of a name's handle: a new shader, or null after the error is logged.
    static Shader* LoadShaderPair(const util::String& name);
    static Shader* MakeDefaultShader();

    // The "Resources" setting "shaders": whether shaders are wanted. The runtime core publishes
    // this variable; the loader switches it off when the driver has no shaders.
    static bool s_shadersOn;

private:
    std::map<util::String, ShaderHandle> m_shaders;
};

// The shader the handle shows, loading it if needed; null when the handle is empty or shows
// only the default shader of a pair that failed to load or of shaders switched off.
util::SharedPtr<Shader> UsableShader(const ShaderHandle& handle);

} // namespace rendering
