#pragma once

#include "util/Pointee.h"
#include "util/String.h"

#include <cstdint>

namespace script
{

// The scene whose code made a function, an operator or a binding; shared by all it made.
class SceneMark : public util::Pointee
{
public:
    explicit SceneMark(const util::String& sceneName) : m_sceneName(sceneName) {}

    const util::String& GetSceneName() const { return m_sceneName; }

private:
    const util::String m_sceneName;
};

using SceneMarkPtr = util::SharedPtr<SceneMark>;

// Scenes come from other people. While their code runs, and whenever a function, operator or
// binding it made runs later, commands that write or run files refuse, and every statement
// entered from outside scene code has a budget of evaluation steps, so that a scene cannot
// hang the program.
class SceneCode
{
public:
    // Marks what runs while it lives as code of the marked scene; nothing for a null mark.
    // Scopes nest (a scene may load another); the outermost starts a fresh budget.
    class Scope
    {
    public:
        // Inline: most calls carry no mark and pass without a call.
        explicit Scope(const SceneMarkPtr& mark) : m_entered(bool(mark))
        {
            if (m_entered)
                Enter(mark);
        }
        ~Scope()
        {
            if (m_entered)
                Leave();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void Enter(const SceneMarkPtr& mark);
        void Leave();

        SceneMarkPtr m_outer;
        const bool m_entered;
    };

    static const uint64_t s_defaultStepBudget = 1000000;

    static bool IsRunning() { return s_nesting > 0; }
    // The innermost mark; null outside scene code.
    static const SceneMarkPtr& GetMark() { return s_mark; }

    static void SetStepBudget(uint64_t steps) { s_stepBudget = steps; }
    static uint64_t GetStepBudget() { return s_stepBudget; }
    // One evaluation step (a call) of scene code; past the budget the step fails, and the
    // first failure of a statement names the scene in the log.
    static void CountStep() { CountSteps(1); }
    // As many steps at once, failing as the first one past the budget would.
    static void CountSteps(uint64_t count);

private:
    static int s_nesting;
    static SceneMarkPtr s_mark;
    static uint64_t s_stepBudget;
    static uint64_t s_steps;
    static bool s_budgetReported;
};

} // namespace script
