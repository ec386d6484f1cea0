#pragma once

#include "rendering/Shader.h"
#include "rendering/ShaderVariable.h"

namespace rendering
{
class ShaderManager;
}

namespace app
{

// The plain and the textured shader of one kind of entity, fetched by name once from the
// manager that serves them.
class EntityShaders
{
public:
    EntityShaders(const char* plain, const char* textured);

    const rendering::ShaderHandle& Plain();
    const rendering::ShaderHandle& Textured();

private:
    void Fetch();

    const char* m_plainName;
    const char* m_texturedName;
    rendering::ShaderHandle m_plain;
    rendering::ShaderHandle m_textured;
    const rendering::ShaderManager* m_manager;
};

// The value into the bound shader's uniform of the name.
template <class T>
void SetNamedUniform(const rendering::Shader& shader, const char* name, const T& value)
{
    shader.SetUniform(shader.GetUniformLocation(name), value);
}

} // namespace app
