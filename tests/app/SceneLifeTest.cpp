#include "SceneFixture.h"
#include "app/scene/Camera.h"
#include "support/FailureText.h"

#include <cstdlib>
#include <iostream>

namespace
{

using app::GroupPtr;
using math::Vec2;

class SceneLifeTest : public apptest::SceneTest
{
protected:
    // Whether the members died in order and a new scene was refused; the failures go to the
    // standard error stream.
    bool ReleaseAndMakeAgain()
    {
        apptest::DeathRecorder deaths;
        Populate(deaths);
        app::Scene::s_instance = util::SharedPtr<app::Scene>();
        // The script children go with the scope, in no order of their own.
        const std::vector<util::String> first = {"group", "group", "group", "c", "a", "b"};
        const std::set<util::String> last = {"camera", "my"};
        const std::vector<util::String>& seen = deaths.Deaths();
        bool ok = seen.size() == 8 && std::equal(first.begin(), first.end(), seen.begin()) &&
                  std::set<util::String>(seen.begin() + 6, seen.end()) == last;
        if (!ok)
            for (const util::String& death : seen)
                std::cerr << death << "\n";
        const std::string phoenix =
            testsupport::FailureText<BadCoderException>([] { app::Scene::GetInstance(); });
        if (phoenix != "Phoenix singleton detected: N3app5SceneE")
        {
            std::cerr << phoenix << "\n";
            ok = false;
        }
        return ok;
    }

    // Three shapes, c placed first, and three groups that only the scene holds.
    void Populate(apptest::DeathRecorder& deaths)
    {
        const auto a = MakeBox(Vec2(0, 0));
        const auto b = MakeBox(Vec2(3, 0));
        const auto c = MakeBox(Vec2(6, 0));
        c->SetZDepth(-1);
        for (const app::EntityPtr& entity :
             {app::EntityPtr(a), app::EntityPtr(b), app::EntityPtr(c)})
            m_scene.AddEntity(entity);
        m_scene.m_gravityRotationOffset = 0;
        m_scene.SetGravityGroup(GroupPtr(new app::Group(app::EntitySet())));
        m_scene.GetGroup("bridge")->Add(a);
        deaths.Watch(*a, "a");
        deaths.Watch(*b, "b");
        deaths.Watch(*c, "c");
        deaths.Watch(*m_scene.GetGravityGroup(), "group");
        deaths.Watch(*m_scene.m_selection, "group");
        deaths.Watch(*m_scene.FindGroupByName("bridge"), "group");
        deaths.Watch(m_scene.GetCamera(), "camera");
        deaths.Watch(*m_scene.m_userObject, "my");
    }
};

TEST_F(SceneLifeTest, CreatingTheLiveSceneAgainDoesNothing)
{
    app::Scene::Create();
    EXPECT_EQ(&m_scene, app::Scene::GetInstance());
}

// The scene lets go of its groups before its entities, of the entities in list order and of
// its script children last. Made again after that, it is a Phoenix; the child process ends
// without releasing the rest, as the program does.
TEST_F(SceneLifeTest, TheSceneReleasesItsMembersInOrderAndIsNeverMadeAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ReleaseAndMakeAgain() ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace
