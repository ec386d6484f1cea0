/*
 * Enforces the depth limits of script evaluation, for calls and for walks through nested values.
 */
#include "script/Settings.h"

#include "script/SceneCode.h"
#include "util/Assert.h"

namespace script
{

ScriptException::~ScriptException() = default;

uint32_t Settings::OnFunctionCall::s_callsUnderWay = 0;

// The failure names the constructor, where the check stands.
void Settings::OnFunctionCall::Check(const Settings& settings)
{
    // The inline constructor also comes here when only scene code runs, so the limit is tested
    // again. Depth 99 still passes, 100 throws.
    if (settings.depth >= settings.GetMaxDepth() || s_callsUnderWay >= settings.GetMaxDepth())
        throw util::LogThrow(
            util::Where(
                __FILE__, __LINE__,
                "script::Settings::OnFunctionCall::OnFunctionCall(const script::Settings&)"),
            ScriptException("Stack overflow! Please don't make too deep function calls"));
    if (SceneCode::IsRunning())
        SceneCode::CountStep();
}

unsigned ValueNestingGuard::s_depth = 0;

ValueNestingGuard::ValueNestingGuard()
{
    // Thrown before the count rises, since no destructor runs after a failed constructor.
    if (s_depth >= Settings::s_maxNesting)
        THROW(ScriptException, "Value nested too deeply");
    ++s_depth;
}

ValueNestingGuard::~ValueNestingGuard()
{
    --s_depth;
}

} // namespace script
