#include "script/Settings.h"

#include "util/Assert.h"

namespace script
{

ScriptException::~ScriptException() = default;

Settings::OnFunctionCall::OnFunctionCall(const Settings& settings) : m_settings(&settings)
{
    if (settings.depth >= settings.GetMaxDepth())
        THROW(ScriptException, "Stack overflow! Please don't make too deep function calls");
    ++settings.depth;
}

Settings::OnFunctionCall::~OnFunctionCall()
{
    --m_settings->depth;
}

} // namespace script
