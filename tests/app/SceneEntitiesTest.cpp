#include "SceneFixture.h"

namespace
{

using apptest::RecordingEntityPtr;

using SceneEntitiesTest = apptest::SceneTest;

TEST_F(SceneEntitiesTest, AnEntityJoinsTheSceneAndTheSimulationOnce)
{
    const RecordingEntityPtr entity = MakeRecording();
    EXPECT_FALSE(m_scene.HasEntity(entity));
    m_scene.AddEntity(entity);
    m_scene.AddEntity(entity);
    EXPECT_TRUE(m_scene.HasEntity(entity));
    EXPECT_EQ(1, entity->added);
    EXPECT_EQ(1u, m_scene.m_entitySet.size());

    m_scene.RemoveEntity(entity);
    m_scene.RemoveEntity(entity);
    EXPECT_FALSE(m_scene.HasEntity(entity));
    EXPECT_EQ(1, entity->removed);
    EXPECT_TRUE(m_scene.m_entitySet.empty());
}

TEST_F(SceneEntitiesTest, NullAndStrangersAreIgnored)
{
    m_scene.AddEntity(app::EntityPtr());
    EXPECT_TRUE(m_scene.m_entitySet.empty());
    EXPECT_FALSE(m_scene.HasEntity(app::EntityPtr()));
    m_scene.RemoveEntity(app::EntityPtr());
    const RecordingEntityPtr stranger = MakeRecording();
    m_scene.RemoveEntity(stranger);
    EXPECT_EQ(0, stranger->removed);
}

TEST_F(SceneEntitiesTest, AShapeEntersTheSimulationWithTheSceneAndLeavesWithIt)
{
    const auto box = MakeBox(math::Vec2(0, 0));
    m_scene.AddEntity(box);
    ASSERT_TRUE(box->GetBody());
    const physics::BodyPtr body = box->GetBody();
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    m_scene.RemoveEntity(box);
    EXPECT_FALSE(m_sim.HasSolidBody(body));
}

TEST_F(SceneEntitiesTest, ClearingEmptiesTheSceneAndTheSimulation)
{
    const auto box = MakeBox(math::Vec2(0, 0));
    m_scene.AddEntity(box);
    m_scene.Clear();
    EXPECT_FALSE(m_scene.HasEntity(box));
    EXPECT_FALSE(box->IsAlive());
}

// The selection is a group named "selected" that the scene keeps for good.
TEST_F(SceneEntitiesTest, ChangesOfTheSelectionMarkTheSceneAndOtherGroupsDoNot)
{
    ASSERT_TRUE(m_scene.m_selection);
    EXPECT_EQ("selected", m_scene.m_selection->m_name);
    const app::Group* selection = m_scene.m_selection.Get();
    const RecordingEntityPtr entity = MakeRecording();

    app::Group other("other");
    other.Add(entity);
    EXPECT_FALSE(m_scene.m_selectionChanged);
    m_scene.m_selection->Add(entity);
    EXPECT_TRUE(m_scene.m_selectionChanged);
    m_scene.m_selectionChanged = false;
    m_scene.m_selection->Add(entity);
    EXPECT_FALSE(m_scene.m_selectionChanged) << "nothing changed";
    m_scene.m_selection->Remove(entity);
    EXPECT_TRUE(m_scene.m_selectionChanged);
    m_scene.Clear();
    EXPECT_EQ(selection, m_scene.m_selection.Get());
}

} // namespace
