#include "script/Settings.h"

#include "script/SceneCode.h"
#include "util/Assert.h"

namespace script
{

ScriptException::~ScriptException() = default;

namespace
{
// Calls under way with any record; script runs on the main thread only.
uint32_t s_callsUnderWay = 0;
} // namespace

Settings::OnFunctionCall::OnFunctionCall(const Settings& settings) : m_settings(&settings)
{
    if (settings.depth >= settings.GetMaxDepth() || s_callsUnderWay >= settings.GetMaxDepth())
        THROW(ScriptException, "Stack overflow! Please don't make too deep function calls");
    if (SceneCode::IsRunning())
        SceneCode::CountStep();
    ++settings.depth;
    ++s_callsUnderWay;
}

Settings::OnFunctionCall::~OnFunctionCall()
{
    --m_settings->depth;
    --s_callsUnderWay;
}

unsigned ValueNestingGuard::s_depth = 0;

ValueNestingGuard::ValueNestingGuard()
{
    if (s_depth >= Settings::s_maxNesting)
        THROW(ScriptException, "Value nested too deeply");
    ++s_depth;
}

ValueNestingGuard::~ValueNestingGuard()
{
    --s_depth;
}

} // namespace script
