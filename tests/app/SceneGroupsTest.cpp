/*
 * Checks which groups the scene keeps in its registry and how the selection, the gravity group and
 * the camera's tracked group use it. Groups are built by the fixture, handed to the scene or the
 * camera, and the registry is then read back as a set of bare pointers, so identity is compared
 * and not names. The gravity and tracked groups are registered when they take their role and leave
 * the registry when they lose it, while the selection stays. Rows of a table share one scene, so a
 * row can start from what the one before it left.
 */
#include "SceneFixture.h"
#include "app/scene/Camera.h"
#include "support/FailureText.h"

#include <cmath>
#include <functional>

namespace
{

using app::EntityPtr;
using app::Group;
using app::GroupPtr;
using apptest::Counter;
using math::Vec2;

// Stands for "no offset" or "no angle". NaN is unequal even to itself, so the tests below ask
// std::isnan instead of comparing.
const math::real kNaN = math::NaN();

using SceneGroupsTest = apptest::SceneTest;

TEST_F(SceneGroupsTest, GroupsAreRegisteredByIdentityAndFoundByExactName)
{
    const GroupPtr a = MakeGroup({}, "bridge");
    const GroupPtr b = MakeGroup({}, "bridge");
    // Adding the same group twice leaves one entry, while two groups that share a name both stay.
    m_scene.AddGroup(a);
    m_scene.AddGroup(a);
    m_scene.AddGroup(b);
    EXPECT_EQ((std::set<Group*>{m_scene.m_selection.Get(), a.Get(), b.Get()}),
              SetOf(m_scene.m_groups));

    // GetGroup makes and registers a group when the name is unknown; FindGroupByName gives null
    // instead. The near misses below differ by case, by a missing last letter and by a trailing
    // blank.
    const GroupPtr made = m_scene.GetGroup("tower");
    ASSERT_TRUE(made);
    EXPECT_EQ("tower", made->m_name);
    EXPECT_TRUE(IsRegistered(made));
    EXPECT_EQ(made, m_scene.GetGroup("tower")) << "found the second time";
    EXPECT_EQ(made, m_scene.FindGroupByName("tower"));
    EXPECT_EQ(m_scene.m_selection, m_scene.FindGroupByName("selected"));
    EXPECT_FALSE(m_scene.FindGroupByName("Selected"));
    EXPECT_FALSE(m_scene.FindGroupByName("towe"));
    EXPECT_FALSE(m_scene.FindGroupByName("tower "));

    m_scene.RemoveGroup(made);
    EXPECT_FALSE(IsRegistered(made));
    // Removing a group that is no longer registered, or never was, does nothing.
    m_scene.RemoveGroup(made);
    m_scene.RemoveGroup(MakeGroup({}, "stranger"));
    m_scene.RemoveGroup(m_scene.m_selection);
    EXPECT_TRUE(IsRegistered(m_scene.m_selection)) << "the selection stays";
    EXPECT_EQ((std::set<Group*>{m_scene.m_selection.Get(), a.Get(), b.Get()}),
              SetOf(m_scene.m_groups));
}

TEST_F(SceneGroupsTest, ANullGroupIsRefusedBeforeAnythingChanges)
{
    const std::set<Group*> before = SetOf(m_scene.m_groups);
    const struct
    {
        const char* name;
        // Wrapped in a function so that the exception is thrown inside FailureText and not while
        // the table is being built.
        std::function<void()> call;
    } rows[] = {
        {"AddGroup", [&] { m_scene.AddGroup(GroupPtr()); }},
        {"RemoveGroup", [&] { m_scene.RemoveGroup(GroupPtr()); }},
        {"Select", [&] { m_scene.Select(GroupPtr()); }},
    };
    for (const auto& row : rows)
    {
        // The message is the smart pointer's own: the null is dereferenced before the registry is
        // touched. SetGravityGroup and SetTrackedGroup differ, since they take null as "none".
        EXPECT_EQ(std::string("Tried to dereference a NULL SharedPtr"),
                  testsupport::FailureText<std::runtime_error>(row.call))
            << row.name;
        EXPECT_EQ(before, SetOf(m_scene.m_groups)) << row.name;
    }
}

TEST_F(SceneGroupsTest, SelectingAGroupNotifiesOnceForTheClearAndOnceForEachKind)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(3, 0));
    const physics::ParticlePtr drop = MakeParticle(Vec2(0, 5));
    const GroupPtr entities = MakeGroup({a, b});
    const GroupPtr both = MakeGroup({a, b});
    both->AddParticle(drop);
    const GroupPtr water = MakeGroup({});
    water->AddParticle(drop);
    const struct
    {
        const char* name;
        GroupPtr group;
        // One for the clear, one more if there are entities and one more if there are particles.
        // Two boxes and a drop give 1 + 1 + 1 = 3, as the two boxes together count once.
        int notifications;
    } rows[] = {
        {"an empty group", MakeGroup({}), 1},
        {"entities and water", both, 3},
        {"entities", entities, 2},
        {"water", water, 2},
        {"the same again", both, 3},
    };
    const util::SharedPtr<Counter> counter(new Counter);
    m_scene.m_selection->m_changeCallbacks.Add(counter->Callback());
    for (const auto& row : rows)
    {
        counter->calls = 0;
        // Lowered before each row, so the check below shows that Select raises it even for an
        // empty group.
        m_scene.m_selectionChanged = false;
        m_scene.Select(row.group);
        EXPECT_EQ(row.notifications, counter->calls) << row.name;
        // Equal sets, not just contained ones: the members selected by the row before must be
        // gone.
        EXPECT_EQ(SetOf(row.group->m_entities), SetOf(m_scene.m_selection->m_entities)) << row.name;
        EXPECT_EQ(SetOf(row.group->m_particles), SetOf(m_scene.m_selection->m_particles))
            << row.name;
        EXPECT_TRUE(m_scene.m_selectionChanged) << row.name;
    }
}

TEST_F(SceneGroupsTest, AGravityGroupIsTakenWithAnOffsetThatKeepsGravityWhereItPoints)
{
    const struct
    {
        const char* name;
        bool withShape;
        math::real offsetBefore;
        bool taken;
        // With no offset set, a shape turned by 0.3 gives -0.3, so angle and offset add up to 0
        // and gravity does not jump. An offset already set is kept. An empty group has no angle to
        // derive one from, so it is taken only if an offset exists.
        math::real offsetAfter;
    } rows[] = {
        {"a turned shape without an offset", true, kNaN, true, -0.3f},
        {"a turned shape keeps a set offset", true, 0.2f, true, 0.2f},
        {"an empty group without an offset", false, kNaN, false, kNaN},
        {"an empty group with an offset", false, 0.2f, true, 0.2f},
    };
    for (const auto& row : rows)
    {
        const auto box = MakeTurnedBox(0.3f);
        const GroupPtr group = row.withShape ? MakeGroup({box}) : MakeGroup({});
        // Has to be set before SetGravityGroup, which decides by it whether to derive an offset.
        m_scene.m_gravityRotationOffset = row.offsetBefore;
        m_scene.SetGravityGroup(group);
        EXPECT_EQ(row.taken, m_scene.GetGravityGroup() == group) << row.name;
        EXPECT_EQ(row.taken, IsRegistered(group)) << row.name;
        // The name is given even to the group that is refused.
        EXPECT_EQ("gravityGroup", group->m_name) << row.name;
        const math::real offset = m_scene.m_gravityRotationOffset.Get();
        if (std::isnan(row.offsetAfter))
        {
            EXPECT_TRUE(std::isnan(offset)) << row.name;
        }
        else
        {
            EXPECT_NEAR(row.offsetAfter, offset, 1e-6f) << row.name;
        }
        // Null gives up the role: the group leaves the registry and the offset goes back to NaN.
        m_scene.SetGravityGroup(GroupPtr());
        EXPECT_FALSE(m_scene.GetGravityGroup()) << row.name;
        EXPECT_FALSE(IsRegistered(group)) << row.name;
        EXPECT_TRUE(std::isnan(m_scene.m_gravityRotationOffset.Get())) << row.name;
    }
}

TEST_F(SceneGroupsTest, ANewGravityGroupReplacesTheOldOne)
{
    // Neither group could derive 0.2 itself: their angles would give -0.1 and -0.2. A recomputed
    // offset would therefore show.
    m_scene.m_gravityRotationOffset = 0.2f;
    const GroupPtr first = MakeGroup({MakeTurnedBox(0.1f)});
    const GroupPtr second = MakeGroup({MakeTurnedBox(0.2f)});
    m_scene.SetGravityGroup(first);
    m_scene.SetGravityGroup(second);
    EXPECT_EQ(second, m_scene.GetGravityGroup());
    EXPECT_FALSE(IsRegistered(first));
    EXPECT_TRUE(IsRegistered(second));
    EXPECT_EQ(0.2f, m_scene.m_gravityRotationOffset.Get()) << "a replacement keeps the offset";
    // Setting the current group again must not end with it being dropped as the old one.
    m_scene.SetGravityGroup(second);
    EXPECT_EQ(second, m_scene.GetGravityGroup());
}

TEST_F(SceneGroupsTest, TheTrackedAngleIsTheHeaviestFiniteShapes)
{
    const app::Camera& camera = m_scene.GetCamera();
    // At equal density the side of 2 makes the heavy box four times the light one. The static box,
    // with a side of 5, would win by area, so its row shows that static shapes are passed over.
    const auto light = MakeTurnedBox(0.7f, 1);
    const auto heavy = MakeTurnedBox(0.3f, 2);
    const auto staticBox = MakeTurnedBox(0.5f, 5);
    staticBox->GetGeom()->m_static = true;
    const struct
    {
        const char* name;
        GroupPtr group;
        math::real angle;
    } rows[] = {
        {"one shape", MakeGroup({light}), 0.7f},
        {"the heavier of two", MakeGroup({light, heavy}), 0.3f},
        {"a static shape is not of finite mass", MakeGroup({staticBox, light}), 0.7f},
        {"a plane is not finite", MakeGroup({MakeGround()}), kNaN},
        {"an entity of no shape", MakeGroup({MakeRecording()}), kNaN},
        {"an empty group", MakeGroup({}), kNaN},
        {"no group", GroupPtr(), kNaN},
    };
    for (const auto& row : rows)
    {
        // The group is passed in directly, so the camera does not have to be following it.
        const math::real angle = camera.GetTrackedAngle(row.group);
        if (std::isnan(row.angle))
        {
            EXPECT_TRUE(std::isnan(angle)) << row.name;
        }
        else
        {
            EXPECT_NEAR(row.angle, angle, 1e-6f) << row.name;
        }
    }
}

// The camera names the group it follows "tracked" and registers it while its centre is
// finite; the previous one leaves the registry.
TEST_F(SceneGroupsTest, TheCameraRegistersTheGroupItFollows)
{
    app::Camera& camera = m_scene.GetCamera();
    const GroupPtr shapes = MakeGroup({MakeBox(Vec2(1, 1))});
    const GroupPtr water = MakeGroup({});
    water->AddParticle(MakeParticle(Vec2(2, 2)));
    const GroupPtr empty = MakeGroup({});
    const GroupPtr plane = MakeGroup({MakeGround()});
    const struct
    {
        const char* name;
        GroupPtr group;
        bool followed;
    } rows[] = {
        {"shapes", shapes, true},         {"water", water, true},
        {"an empty group", empty, false}, {"only a plane", plane, false},
        {"nothing", GroupPtr(), false},
    };
    for (const auto& row : rows)
    {
        // Read before the call below replaces it. Each row needs a group other than the one before
        // it, because the previous group is expected to be out of the registry afterwards.
        const GroupPtr previous = camera.GetTrackedGroup();
        camera.SetTrackedGroup(row.group);
        // A refused group does not leave the old one in place: after the water, the empty group
        // makes the camera follow nothing.
        EXPECT_EQ(row.followed ? row.group : GroupPtr(), camera.GetTrackedGroup()) << row.name;
        if (row.group)
        {
            // As with the gravity group, the name is set even when the group is refused.
            EXPECT_EQ("tracked", row.group->m_name) << row.name;
            EXPECT_EQ(row.followed, IsRegistered(row.group)) << row.name;
        }
        if (previous)
        {
            EXPECT_FALSE(IsRegistered(previous)) << row.name;
        }
    }

    // Following the group it follows already changes nothing, even after the group left the
    // registry some other way.
    camera.SetTrackedGroup(shapes);
    // Takes the group out behind the camera's back. If the next call did its full work, the group
    // would be registered again.
    m_scene.RemoveGroup(shapes);
    camera.SetTrackedGroup(shapes);
    EXPECT_FALSE(IsRegistered(shapes));
    // Reset lets go of the followed group even though it is no longer registered.
    camera.Reset();
    EXPECT_FALSE(camera.GetTrackedGroup());
}

} // namespace
