#include "script/SceneCode.h"

#include "script/Settings.h"
#include "util/Assert.h"
#include "util/LexCast.h"

namespace script
{

int SceneCode::s_nesting = 0;
SceneMarkPtr SceneCode::s_mark;
uint64_t SceneCode::s_stepBudget = SceneCode::s_defaultStepBudget;
uint64_t SceneCode::s_steps = 0;
bool SceneCode::s_budgetReported = false;

void SceneCode::Scope::Enter(const SceneMarkPtr& mark)
{
    m_outer = s_mark;
    if (s_nesting == 0)
    {
        s_steps = 0;
        s_budgetReported = false;
    }
    ++s_nesting;
    s_mark = mark;
}

void SceneCode::Scope::Leave()
{
    --s_nesting;
    s_mark = m_outer;
}

void SceneCode::CountSteps(uint64_t count)
{
    if (s_steps <= s_stepBudget && count <= s_stepBudget - s_steps)
    {
        s_steps += count;
        return;
    }
    s_steps = s_stepBudget;
    if (!s_budgetReported)
    {
        s_budgetReported = true;
        logging::Log(logging::LOG_WARNING,
                     "Scene \"" + (s_mark ? s_mark->GetSceneName() : util::String()) +
                         "\" ran past its budget of " + util::ToString(s_stepBudget) +
                         " evaluation steps; the statement ends with an error");
    }
    THROW(ScriptException, "Scene code ran too long");
}

} // namespace script
