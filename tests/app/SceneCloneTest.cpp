/*
 * Checks what copying part of a scene yields: which entities, joints, hooks, chains, groups,
 * particles and bodies come out, and what stays as it was. The first four tests build a small
 * scene, hand a group to CreateClone with an empty entity map and geom map, and follow these maps
 * from a source to its copy. The flag after the group decides whether the copies join the scene
 * and the simulation. The last test goes through FindCloneIntersections instead, which takes an
 * offset and no maps, so the copy is read from the returned group.
 */
#include "SceneFixture.h"

#include "app/entities/HingeEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Chain.h"
#include "physics/body/Body.h"
#include "physics/body/WorldGeom.h"

namespace apptest
{
namespace
{

using math::Vec2;

// Serves sets and maps alike, as both look up by key. Unlike operator[] on a map, it adds no entry
// for a missing key.
template <class Set, class Key> bool Has(const Set& set, const Key& key)
{
    return set.find(key) != set.end();
}

class SceneCloneTest : public SceneTest
{
protected:
    // Both ends get the same world point, and each end's local point is that point taken through
    // the inverse transform of its own shape, so the world and local points agree. The shape of an
    // end has to be set first, because the local point is worked out from it.
    util::SharedPtr<app::HingeEntity> AddHinge(const physics::GeomPtr& geom0,
                                               const physics::GeomPtr& geom1, Vec2 world)
    {
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.2f));
        for (int end = 0; end < 2; ++end)
        {
            hinge->m_geoms[end] = end == 0 ? geom0 : geom1;
            hinge->m_worldPos[end] = world;
            hinge->m_localPos[end] =
                math::TransformPoint(hinge->m_geoms[end]->GetWorldTransformInv(), world);
        }
        m_scene.AddEntity(hinge);
        return hinge;
    }
    // Glues the boxes into the first one's body.
    static physics::BodyPtr Glue(std::initializer_list<app::EntityPtr> boxes)
    {
        const app::GroupPtr group = MakeGroup(boxes);
        // The first box's own body is the target, so the caller gets a body that existed before
        // the glueing. The list must not be empty, as its first element is dereferenced.
        physics::BodyPtr body = dynamic_cast<app::GeomEntity&>(**boxes.begin()).GetBody();
        EXPECT_TRUE(group->GlueGeoms(body));
        return body;
    }
    // The source must be a key of the map, since the lookup is dereferenced unchecked. A copy that
    // is not a shape entity makes the reference cast throw.
    static app::GeomEntity& Shape(const app::EntityMap& map, const app::EntityPtr& source)
    {
        return dynamic_cast<app::GeomEntity&>(*map.find(source)->second);
    }
};

TEST_F(SceneCloneTest, GluedBoxesGetOneNewBodyWithTheSourcePoseAndMotion)
{
    const auto a = AddedBox(Vec2(0, 0));
    const auto b = AddedBox(Vec2(0.9f, 0));
    const auto c = AddedBox(Vec2(1.8f, 0));
    const physics::BodyPtr body = Glue({a, b, c});
    for (const auto& box : {a, b, c})
        box->GetGeom()->m_vel = Vec2(1, 2);
    // The velocities were written straight into the shapes, so the body is handed its own shapes
    // again afterwards. The checks below expect the copied body to move at (1, 2) without spin.
    body->SetGeoms(body->GetGeoms());
    app::EntityMap entityMap;
    app::GeomMap geomMap;

    const app::GroupPtr result =
        m_scene.CreateClone(MakeGroup({a, b, c}), true, entityMap, geomMap);

    const physics::BodyPtr copyBody = Shape(entityMap, a).GetBody();
    ASSERT_TRUE(copyBody);
    EXPECT_NE(body, copyBody);
    // One shared body is the point here: three copies with a body each would pass the pose checks
    // on the first but fail these two.
    EXPECT_EQ(copyBody, Shape(entityMap, b).GetBody());
    EXPECT_EQ(copyBody, Shape(entityMap, c).GetBody());
    EXPECT_EQ(3u, copyBody->GetGeoms().size());
    EXPECT_TRUE(m_sim.HasBody(copyBody));
    EXPECT_NEAR(body->m_pos.x, copyBody->m_pos.x, 1e-5f);
    EXPECT_NEAR(body->m_pos.y, copyBody->m_pos.y, 1e-5f);
    EXPECT_NEAR(1, copyBody->m_vel.x, 1e-5f);
    EXPECT_NEAR(2, copyBody->m_vel.y, 1e-5f);
    EXPECT_NEAR(0, copyBody->m_angVel, 1e-5f);
    EXPECT_EQ(3u, result->m_entities.size());
    EXPECT_EQ(util::String(""), result->m_name);
    // The returned group only tells the caller what was made: it holds the three copies, has no
    // name and is not registered.
    EXPECT_FALSE(IsRegistered(result));
}

TEST_F(SceneCloneTest, OnlyMemberJointsAndHooksAreCopied)
{
    const auto box = AddedBox(Vec2(0, 0));
    const auto other = AddedBox(Vec2(3, 0));
    const auto outside = AddedBox(Vec2(0, 3));
    const auto toOutside = AddHinge(box->GetGeom(), outside->GetGeom(), Vec2(0, 0.5f));
    // Both ends of this hinge lie on members, yet it is left out of the cloned group, while
    // toOutside is a member with one end on a shape that is not. Membership of the joint itself
    // has to decide, not what it connects.
    const auto between = AddHinge(box->GetGeom(), other->GetGeom(), Vec2(1.5f, 0));
    const util::SharedPtr<app::TracerEntity> onBox(new app::TracerEntity(0.2f));
    onBox->SetGeom(box->GetGeom(), Vec2(0.1f, 0.2f));
    m_scene.AddEntity(onBox);
    const util::SharedPtr<app::TracerEntity> onOutside(new app::TracerEntity(0.2f));
    onOutside->SetGeom(outside->GetGeom(), Vec2(-0.1f, 0));
    m_scene.AddEntity(onOutside);
    app::EntityMap entityMap;
    app::GeomMap geomMap;

    m_scene.CreateClone(MakeGroup({box, other, toOutside, onBox, onOutside}), true, entityMap,
                        geomMap);

    EXPECT_FALSE(Has(entityMap, between)) << "the hinge between them is not a member";
    // Asserted before the lookup by operator[] below, which would insert a null entry for a
    // missing key and then dereference it.
    ASSERT_TRUE(Has(entityMap, toOutside));
    const auto& hinge = dynamic_cast<const app::HingeEntity&>(*entityMap[toOutside]);
    // An end on a copied shape moves over to the copy, while an end on a shape outside the group
    // stays on the original.
    EXPECT_EQ(geomMap[box->GetGeom()], hinge.m_geoms[0]);
    EXPECT_EQ(outside->GetGeom(), hinge.m_geoms[1]);
    const auto& tracer = dynamic_cast<const app::TracerEntity&>(*entityMap[onBox]);
    EXPECT_EQ(geomMap[box->GetGeom()], tracer.GetGeom());
    EXPECT_NEAR(0.2f, tracer.GetLocalPos().y, 1e-6f);
    const auto& outsideTracer = dynamic_cast<const app::TracerEntity&>(*entityMap[onOutside]);
    EXPECT_EQ(outside->GetGeom(), outsideTracer.GetGeom());
}

TEST_F(SceneCloneTest, ChainsGroupsDepthsAndWaterAreCopied)
{
    const auto a = AddedBox(Vec2(0, 0));
    const auto b = AddedBox(Vec2(3, 0));
    // Added after b, so b is not last in the entity list. A copy of b merely appended to the list
    // would land behind this box and fail the check on order.
    const auto top = AddedBox(Vec2(6, 0));
    const app::ChainPtr chain(new app::Chain);
    // The indices 1 and 4 leave gaps on purpose for the check: a copy that renumbered its links
    // from zero would give 0 and 1.
    chain->AddEntity(1, a);
    chain->AddEntity(4, b);
    const app::GroupPtr named = MakeGroup({a, b}, "named");
    m_scene.AddGroup(named);
    m_scene.Select(MakeGroup({a}));
    const physics::ParticlePtr particle(new physics::Particle(Vec2(1, 1), Vec2(0.5f, 0)));
    m_sim.AddParticle(particle);
    named->AddParticle(particle);
    const app::GroupPtr source = MakeGroup({a, b});
    // The particle belongs to the named group and to the cloned one, so its single copy has to
    // turn up both in the result and in the copy of the named group.
    source->AddParticle(particle);
    app::EntityMap entityMap;
    app::GeomMap geomMap;

    const app::GroupPtr result = m_scene.CreateClone(source, true, entityMap, geomMap);

    const app::EntityPtr copyA = entityMap[a], copyB = entityMap[b];
    ASSERT_TRUE(copyA->m_chain);
    EXPECT_NE(chain, copyA->m_chain);
    EXPECT_NE(chain->GetNumber(), copyA->m_chain->GetNumber());
    EXPECT_EQ(1, copyA->m_chain->IndexOf(copyA));
    EXPECT_EQ(4, copyA->m_chain->IndexOf(copyB));
    EXPECT_FALSE(Has(m_scene.m_selection->m_entities, copyA)) << "never selected";
    app::GroupPtr groupCopy;
    // The copied group has an empty name, so it is found by its member instead of by "named".
    for (const app::GroupPtr& group : m_scene.m_groups)
        if (Has(group->m_entities, copyA))
            groupCopy = group;
    ASSERT_TRUE(groupCopy);
    EXPECT_EQ(util::String(""), groupCopy->m_name);
    EXPECT_EQ(SetOf(groupCopy->m_entities), (std::set<app::Entity*>{copyA.Get(), copyB.Get()}));
    // Each copy directly above its source.
    const app::EntityList& list = m_scene.m_entityList;
    for (const app::EntityPtr& entity : {app::EntityPtr(a), app::EntityPtr(b)})
    {
        const auto at = std::find(list.begin(), list.end(), entity);
        // Keeps the next line from reading past the end when the source is the last entry.
        ASSERT_NE(list.end(), at + 1);
        EXPECT_EQ(entityMap[entity], *(at + 1));
    }
    ASSERT_EQ(1u, result->m_particles.size());
    const physics::ParticlePtr copied = *result->m_particles.begin();
    EXPECT_NE(particle, copied);
    EXPECT_EQ(Vec2(1, 1), copied->m_pos);
    EXPECT_EQ(Vec2(0.5f, 0), copied->m_vel);
    EXPECT_TRUE(Has(groupCopy->m_particles, copied));
    EXPECT_TRUE(m_scene.HasEntity(top));
}

// The chain tool's template: nothing joins the scene or the live world.
TEST_F(SceneCloneTest, WithoutAddTheSceneAndSimulationAreUnchanged)
{
    const auto box = AddedBox(Vec2(0, 0));
    const auto floor = AddedBox(Vec2(0, -3), Vec2(5, 1));
    physics::BodyPtr world = m_sim.GetWorldBody();
    // Glueing the floor to the world body puts a shape of the world among the sources. The counts
    // are taken after this, so they include it.
    ASSERT_TRUE(MakeGroup({floor})->GlueGeoms(world));
    const auto hinge = AddHinge(box->GetGeom(), floor->GetGeom(), Vec2(0, -2.6f));
    m_scene.AddGroup(MakeGroup({box, floor}, "named"));
    const app::EntityList entities = m_scene.m_entityList;
    const size_t groups = m_scene.m_groups.size();
    const size_t bodies = m_sim.GetBodyCount();
    const size_t worldGeoms = world->GetGeoms().size();
    const size_t joints = m_sim.GetJoints().size();
    app::EntityMap entityMap;
    app::GeomMap geomMap;

    const app::GroupPtr result =
        m_scene.CreateClone(MakeGroup({box, floor, hinge}), false, entityMap, geomMap);

    EXPECT_EQ(3u, result->m_entities.size());
    EXPECT_EQ(entities, m_scene.m_entityList);
    EXPECT_EQ(groups, m_scene.m_groups.size());
    EXPECT_EQ(bodies, m_sim.GetBodyCount());
    EXPECT_EQ(worldGeoms, world->GetGeoms().size());
    EXPECT_EQ(joints, m_sim.GetJoints().size());
    // The floor's copy may not stay on the world body, or the template would reach into the live
    // simulation.
    EXPECT_NE(world, Shape(entityMap, floor).GetBody());
    // A body and its shapes hold each other: the template's owner lets them go.
    for (const auto& entry : geomMap)
        if (const physics::BodyPtr body =
                util::SharedPtrDynamicCast<physics::Body>(entry.second->GetBody()))
            body->SetGeoms(physics::GeomSet());
}

TEST_F(SceneCloneTest, MovedCopyJoinsItsCompositeWhereItTouchesAnotherPart)
{
    struct Row
    {
        const char* name;
        Vec2 offset;
        bool joins;
    };
    // The left box is at x 0. A shift of 2.5 puts its copy 0.1 from the right box at 2.6, so it
    // joins the body. A shift of -0.3 leaves it 1.2 from the middle box at 0.9, over its source
    // alone. Without a shift it lies as close to the middle box as its source does, and still must
    // not join.
    const std::vector<Row> rows = {
        {"onto the other box of the composite", Vec2(2.5f, 0), true},
        {"onto its own source only", Vec2(-0.3f, 0), false},
        {"not moved", Vec2(0, 0), false},
    };
    for (const Row& row : rows)
    {
        const auto left = AddedBox(Vec2(0, 0));
        const auto middle = AddedBox(Vec2(0.9f, 0));
        const auto right = AddedBox(Vec2(2.6f, 0));
        const auto bridge = AddedBox(Vec2(1.75f, 0), Vec2(1, 0.2f));
        const physics::BodyPtr body = Glue({left, middle, right, bridge});

        const app::GroupPtr result =
            m_scene.FindCloneIntersections(MakeGroup({left}), true, row.offset.x, row.offset.y);

        ASSERT_EQ(1u, result->m_entities.size()) << row.name;
        const auto& copy = dynamic_cast<app::GeomEntity&>(**result->m_entities.begin());
        EXPECT_NEAR(row.offset.x, copy.GetGeom()->m_pos.x, 1e-5f) << row.name;
        EXPECT_EQ(row.joins, copy.GetBody() == body) << row.name;
        // The next row builds its boxes at the same places, so leftovers would be touched by its
        // copy.
        m_scene.ClearScene();
    }
}

} // namespace
} // namespace apptest
