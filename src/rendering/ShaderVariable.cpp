#include "rendering/ShaderVariable.h"

#include "util/Callback.h"

namespace rendering
{

ShaderVariable::ShaderVariable(const ShaderHandle& shader, const util::String& name)
    : m_shader(shader), m_name(name), m_location(-1)
{
    // The callbacks leave the handle's sets by themselves when this variable dies.
    m_shader->m_onLoad.Add(util::MakeCallback(&ShaderVariable::OnShaderLoaded, this));
    m_shader->m_onUnload.Add(util::MakeCallback(&ShaderVariable::OnShaderUnloaded, this));
}

ShaderVariable::~ShaderVariable() = default;

int ShaderVariable::GetLocation()
{
    if (m_location == -1)
        m_location = LookupLocation();
    return m_location;
}

void ShaderVariable::OnShaderLoaded() {}

// The next shader built for the handle may place the variable elsewhere.
void ShaderVariable::OnShaderUnloaded()
{
    m_location = -1;
}

Uniform::Uniform(const ShaderHandle& shader, const util::String& name)
    : ShaderVariable(shader, name)
{
}

Uniform::~Uniform() = default;

int Uniform::LookupLocation()
{
    return m_shader->Get()->GetUniformLocation(m_name);
}

Attribute::Attribute(const ShaderHandle& shader, const util::String& name)
    : ShaderVariable(shader, name)
{
}

Attribute::~Attribute() = default;

int Attribute::LookupLocation()
{
    return m_shader->Get()->GetAttributeLocation(m_name);
}

} // namespace rendering
