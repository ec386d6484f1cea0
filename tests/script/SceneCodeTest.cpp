#include "ServiceFixture.h"

#include "script/SceneCode.h"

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

// A budget small enough to watch: the scene's endless program ends with an error and a log
// line naming the scene, each statement has a budget of its own, and the same work typed at
// the console runs to its end.
TEST_F(SceneCodeTest, EachSceneStatementHasABudgetOfEvaluationSteps)
{
    struct Budget
    {
        Budget() { SceneCode::SetStepBudget(1000); }
        ~Budget() { SceneCode::SetStepBudget(SceneCode::s_defaultStepBudget); }
    } budget;
    const script::ObjectPtr ended =
        m_parser.ExecuteSceneCode("sceneA = 1; g = {g; g}; g; sceneB = 2", "loop.vxn");
    EXPECT_EQ("2", Show(ended));
    EXPECT_EQ("1", Show(m_root->FindValue("sceneA")));
    EXPECT_TRUE(m_log.Contains("Scene \"loop.vxn\" ran past its budget of 1000 evaluation steps; "
                               "the statement ends with an error"));
    EXPECT_TRUE(
        dynamic_cast<const script::ErrorObject*>(m_parser.ExecuteSceneCode("g", "loop.vxn").Get()));

    const util::String twice = "t = (n)=>{n > 0 ? {t(n - 1); t(n - 1)} : {7}}; t(9)";
    EXPECT_EQ("7", Show(m_parser.ExecuteCode(twice)));
    m_log.Clear();
    EXPECT_TRUE(dynamic_cast<const script::ErrorObject*>(
        m_parser.ExecuteSceneCode(twice, "twice.vxn").Get()));
    EXPECT_TRUE(m_log.Contains("Scene \"twice.vxn\" ran past its budget of 1000 evaluation steps; "
                               "the statement ends with an error"));
}

} // namespace
