#pragma once

#include "rendering/Shader.h"
#include "util/Mentor.h"

namespace rendering
{

using ShaderHandle = util::SharedPtr<util::Mentor<Shader>>;

// One uniform or attribute of a shader handle, by name; it keeps its location from the first
// successful lookup until the handle's shader is unloaded.
class ShaderVariable : public util::Pointee
{
public:
    // A null handle throws.
    ShaderVariable(const ShaderHandle& shader, const util::String& name);
    ~ShaderVariable() override;

    // -1 while the shader lacks the name; such a lookup is repeated on every call.
    virtual int GetLocation();

protected:
    // Loads the shader when needed.
    virtual int LookupLocation() = 0;
    virtual void OnShaderLoaded();
    virtual void OnShaderUnloaded();

    ShaderHandle m_shader;
    util::String m_name;

private:
    int m_location;
};

class Uniform : public ShaderVariable
{
public:
    Uniform(const ShaderHandle& shader, const util::String& name);
    ~Uniform() override;

protected:
    int LookupLocation() override;
};

class Attribute : public ShaderVariable
{
public:
    Attribute(const ShaderHandle& shader, const util::String& name);
    ~Attribute() override;

protected:
    int LookupLocation() override;
};

} // namespace rendering
