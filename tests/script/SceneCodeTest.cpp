#include "ServiceFixture.h"

#include "script/SceneBudget.h"
#include "script/SceneCode.h"
#include "script/TypedAttributes.h"
#include "script/ValueConversions.h"

#include <string>

namespace
{

using script::SceneCode;
using script::SceneMark;
using script::SceneMarkPtr;

class SceneCodeTest : public testsupport::ServiceFixture
{
};

// A scene loaded from a scene: the inner one ending leaves the outer one marked.
TEST_F(SceneCodeTest, ScopesNestAndANullMarkChangesNothing)
{
    const SceneMarkPtr outer(new SceneMark("outer.vxn"));
    const SceneMarkPtr inner(new SceneMark("inner.vxn"));
    EXPECT_FALSE(SceneCode::IsRunning());
    {
        const SceneCode::Scope first(outer);
        {
            const SceneCode::Scope second(inner);
            const SceneCode::Scope none{SceneMarkPtr()};
            EXPECT_EQ("inner.vxn", SceneCode::GetMark()->GetSceneName());
        }
        EXPECT_TRUE(SceneCode::IsRunning());
        EXPECT_EQ("outer.vxn", SceneCode::GetMark()->GetSceneName());
        {
            const SceneCode::Scope none{SceneMarkPtr()};
            EXPECT_TRUE(SceneCode::IsRunning());
        }
    }
    EXPECT_FALSE(SceneCode::IsRunning());
    EXPECT_FALSE(SceneCode::GetMark());
}

// A budget small enough to watch.
struct SmallBudget
{
    SmallBudget() { SceneCode::SetStepBudget(1000); }
    ~SmallBudget()
    {
        SceneCode::SetStepBudget(SceneCode::s_defaultStepBudget);
        script::SetSceneStopCheck(nullptr);
        script::StartSceneBudget();
    }
};

// Some 10 steps a call of t(0), twice as many for each step up.
const char* const kSpend = "t = (n)=>{n > 0 ? {t(n - 1); t(n - 1)} : {7}}; ";

// The scene's endless program ends with an error and a log line naming the scene, and the
// statements left do not run; the same work typed at the console runs to its end.
TEST_F(SceneCodeTest, ASceneLoadEndsWhenItsBudgetIsSpent)
{
    const SmallBudget budget;
    const script::ObjectPtr ended =
        m_parser.ExecuteSceneCode("sceneA = 1; g = {g; g}; g; sceneB = 2", "loop.vxn");
    EXPECT_TRUE(dynamic_cast<const script::ErrorObject*>(ended.Get()));
    EXPECT_EQ("1", Show(m_root->FindValue("sceneA")));
    EXPECT_FALSE(m_root->HasVariable("sceneB"));
    EXPECT_TRUE(m_log.Contains("Scene \"loop.vxn\" ran past its budget of 1000 evaluation steps; "
                               "the statement ends with an error"));
    // The next load has a budget of its own.
    EXPECT_TRUE(
        dynamic_cast<const script::ErrorObject*>(m_parser.ExecuteSceneCode("g", "loop.vxn").Get()));

    const util::String twice = util::String(kSpend) + "t(9)";
    EXPECT_EQ("7", Show(m_parser.ExecuteCode(twice)));
    m_log.Clear();
    EXPECT_TRUE(dynamic_cast<const script::ErrorObject*>(
        m_parser.ExecuteSceneCode(twice, "twice.vxn").Get()));
    EXPECT_TRUE(m_log.Contains("Scene \"twice.vxn\" ran past its budget of 1000 evaluation steps; "
                               "the statement ends with an error"));
}

// Statements that each stay within the budget spend it together: the load ends where the sum
// passes it, not after the last statement.
TEST_F(SceneCodeTest, AllStatementsOfALoadShareOneBudget)
{
    const SmallBudget budget;
    util::String program = kSpend;
    for (int i = 0; i < 20; ++i)
        program += "r" + std::to_string(i) + " = t(5); ";
    m_parser.ExecuteSceneCode(program, "many.vxn");
    EXPECT_TRUE(m_root->HasVariable("r0"));
    EXPECT_FALSE(m_root->HasVariable("r19"));
    EXPECT_TRUE(m_log.Contains("Scene \"many.vxn\" ran past its budget of 1000 evaluation "
                               "steps; the statement ends with an error"));
    for (int i = 0; i < 20; ++i)
        if (m_root->HasVariable("r" + std::to_string(i)))
            m_root->RemoveVariable("r" + std::to_string(i));
}

// Bindings a scene made spend the frame's budget together, pass after pass, until the main
// loop starts the next frame's; a binding that fails is dropped.
TEST_F(SceneCodeTest, SceneCodeOfAFrameSharesOneBudget)
{
    const SmallBudget budget;
    const script::ReflectedPtr owner(new script::Reflected("Spender", nullptr));
    m_root->AddReflectedChild(owner);
    const auto bound = script::Attrib<int>::Create(owner.Get(), "n", 0);
    m_parser.ExecuteSceneCode(util::String(kSpend) + "passes = 0; "
                                                     "Spender.n = {passes = passes + 1; t(4)}",
                              "bound.vxn");
    const auto passes = [&] { return script::ObjectToValue<int>(m_root->FindValue("passes")); };
    // As the main loop runs them: a budget a frame.
    const int before = passes();
    for (int i = 0; i < 20; ++i)
    {
        script::StartSceneBudget();
        m_parser.Update();
    }
    EXPECT_EQ(before + 20, passes());
    // All in one frame.
    for (int i = 0; i < 20; ++i)
        m_parser.Update();
    EXPECT_LT(passes(), before + 40);
    EXPECT_TRUE(m_log.Contains("Scene \"bound.vxn\" ran past its budget of 1000 evaluation "
                               "steps; the statement ends with an error"));
    m_root->RemoveVariable("Spender");
}

// A signal to end or a close request, as the stop check reports them, ends a load that would
// otherwise run through its budget.
TEST_F(SceneCodeTest, AStopRequestEndsALoadInProgress)
{
    const SmallBudget budget;
    SceneCode::SetStepBudget(100000000);
    static int s_asked = 0;
    s_asked = 0;
    script::SetSceneStopCheck([] { return ++s_asked >= 3; });
    m_parser.ExecuteSceneCode(util::String(kSpend) + "t(30); done = 1", "long.vxn");
    EXPECT_EQ(3, s_asked);
    EXPECT_FALSE(m_root->HasVariable("done"));
    EXPECT_TRUE(m_log.Contains("Scene \"long.vxn\" stopped: the program is asked to end"));
}

} // namespace
