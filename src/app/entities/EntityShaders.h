#pragma once

#include "rendering/Shader.h"
#include "rendering/ShaderVariable.h"
#include "util/Pointee.h"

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
    ~EntityShaders();
    EntityShaders(const EntityShaders&) = delete;
    EntityShaders& operator=(const EntityShaders&) = delete;

    const rendering::ShaderHandle& Plain();
    const rendering::ShaderHandle& Textured();

private:
    void Fetch();

    const char* m_plainName;
    const char* m_texturedName;
    rendering::ShaderHandle m_plain;
    rendering::ShaderHandle m_textured;
    // Weak: a manager made anew (a test's) may take the old one's address.
    util::WeakPtr<rendering::ShaderManager> m_manager;
};

// The value into the bound shader's uniform of the name.
template <class T>
void SetNamedUniform(const rendering::Shader& shader, const char* name, const T& value)
{
    shader.SetUniform(shader.GetUniformLocation(name), value);
}

} // namespace app
