/*
 * Looks up a pair of shaders on first use and again whenever the current shader manager is not the
 * one remembered.
 */
#include "app/entities/EntityShaders.h"

#include "rendering/ShaderManager.h"

namespace app
{

EntityShaders::EntityShaders(const char* plain, const char* textured)
    : m_plainName(plain), m_texturedName(textured)
{
}

EntityShaders::~EntityShaders() = default;

const rendering::ShaderHandle& EntityShaders::Plain()
{
    Fetch();
    return m_plain;
}

const rendering::ShaderHandle& EntityShaders::Textured()
{
    Fetch();
    return m_textured;
}

// A manager made anew (a test's) hands out handles of its own.
void EntityShaders::Fetch()
{
    rendering::ShaderManager* manager = rendering::ShaderManager::GetInstance();
    if (manager == m_manager.Get())
        return;
    m_plain = manager->GetShader(m_plainName);
    m_textured = manager->GetShader(m_texturedName);
    // Remembered last, so if a lookup throws, the next call fetches both again.
    m_manager = manager;
}

} // namespace app
