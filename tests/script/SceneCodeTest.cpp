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

} // namespace
