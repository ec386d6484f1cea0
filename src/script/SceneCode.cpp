#include "script/SceneCode.h"

#include "script/SceneBudget.h"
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

namespace
{

// A budget is started by counting a new one; the first scene code that runs after takes it.
uint64_t s_budgetsStarted = 1;
uint64_t s_budgetInUse = 0;
bool s_spent = false;
SceneStopCheck s_stopCheck = nullptr;
// Steps between two questions to the stop check, a power of two.
const uint64_t kStepsPerStopCheck = uint64_t(1) << 14;

} // namespace

void StartSceneBudget()
{
    if (!SceneCode::IsRunning())
        ++s_budgetsStarted;
}

bool IsSceneBudgetSpent()
{
    return s_spent && s_budgetInUse == s_budgetsStarted;
}

void SetSceneStopCheck(SceneStopCheck check)
{
    s_stopCheck = check;
}

void SceneCode::Scope::Enter(const SceneMarkPtr& mark)
{
    m_outer = s_mark;
    if (s_nesting == 0 && s_budgetInUse != s_budgetsStarted)
    {
        s_budgetInUse = s_budgetsStarted;
        s_steps = 0;
        s_budgetReported = false;
        s_spent = false;
    }
    ++s_nesting;
    s_mark = mark;
}

void SceneCode::Scope::Leave()
{
    --s_nesting;
    s_mark = m_outer;
}

// The budget's end, or a stop, is logged once; every step past it fails.
void SceneCode::CountSteps(uint64_t count)
{
    bool stopped = false;
    if (s_steps <= s_stepBudget && count <= s_stepBudget - s_steps)
    {
        const uint64_t before = s_steps;
        s_steps += count;
        if ((before ^ s_steps) < kStepsPerStopCheck || !s_stopCheck || !s_stopCheck())
            return;
        stopped = true;
    }
    s_steps = s_stepBudget;
    s_spent = true;
    if (!s_budgetReported)
    {
        s_budgetReported = true;
        const util::String why = stopped
                                     ? util::String("stopped: the program is asked to end")
                                     : "ran past its budget of " + util::ToString(s_stepBudget) +
                                           " evaluation steps; the statement ends with an error";
        logging::Log(logging::LOG_WARNING,
                     "Scene \"" + (s_mark ? s_mark->GetSceneName() : util::String()) + "\" " + why);
    }
    THROW(ScriptException, stopped ? "Scene code stopped" : "Scene code ran too long");
}

} // namespace script
