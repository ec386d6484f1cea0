/*
 * Exercises app::Group, a named collection of entities and particles that tells listeners when its
 * members change. Tests build a group through the fixture's helpers, run an operation, then
 * compare the members as sets of raw pointers and the notifications as calls on one shared
 * counter. Where a test runs through a table, the row's name is printed with a failure, and the
 * state that rows share has to be reset between them. The later tests cover what a group derives
 * from its members: boxes, a description, copies, differences and remapped sets. The last one pins
 * the order in which a dying group lets go of what it holds.
 */
#include "SceneFixture.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "physics/water/SPH.h"
#include "script/ReflectedSerializer.h"
#include "support/FailureText.h"

#include <functional>
#include <limits>
#include <optional>

namespace
{

using app::EntityPtr;
using app::Group;
using app::GroupPtr;
using apptest::Counter;
using math::Vec2;
using physics::ParticlePtr;

// An empty box has its min at plus infinity and its max at minus infinity, so the first point that
// widens it replaces both.
const math::real kInf = std::numeric_limits<math::real>::infinity();

// GoogleTest builds a new fixture for each test, so members and counter start fresh there. Rows of
// a table inside one test share them.
class GroupTest : public apptest::SceneTest
{
protected:
    // Nothing here places the entities in the scene or the particles in the simulation. The
    // trimming test depends on that: it adds the ones that are to survive itself.
    GroupTest()
        : m_a(MakeRecording()), m_b(MakeRecording()), m_c(MakeRecording()),
          m_p(MakeParticle(Vec2(0, 0))), m_q(MakeParticle(Vec2(1, 0))), m_counter(new Counter)
    {
    }

    // Fills the group through its public Add and AddParticle, so the usual rules apply: a
    // duplicate is dropped and a null entity throws.
    static GroupPtr Holding(const std::vector<EntityPtr>& entities,
                            const std::vector<ParticlePtr>& particles = {})
    {
        const GroupPtr group(new Group());
        for (const EntityPtr& entity : entities)
            group->Add(entity);
        for (const ParticlePtr& particle : particles)
            group->AddParticle(particle);
        return group;
    }
    // The same with the counter listening.
    GroupPtr Listened(const std::vector<EntityPtr>& entities,
                      const std::vector<ParticlePtr>& particles = {})
    {
        // The callback is attached after the filling, so building the group counts nothing.
        // Attached first, a group of two entities and one particle would already stand at 3 calls.
        const GroupPtr group = Holding(entities, particles);
        group->m_changeCallbacks.Add(m_counter->Callback());
        return group;
    }

    // Compares by identity and without regard to order. The pointers own nothing, so they are good
    // only while the group or the fixture keeps the members alive.
    static std::set<app::Entity*> EntitiesOf(const Group& group) { return SetOf(group.m_entities); }
    static std::set<physics::Particle*> ParticlesOf(const Group& group)
    {
        return SetOf(group.m_particles);
    }

    // In most tests m_a and m_p are members from the start, while m_c and m_q are strangers or
    // arrive with another group.
    const EntityPtr m_a, m_b, m_c;
    const ParticlePtr m_p, m_q;
    // All groups made by Listened report here, so a notification from a group passed as an
    // argument would be counted as well.
    const util::SharedPtr<Counter> m_counter;
};

// Every operation that changes a set notifies by its rule; one that changes nothing is silent.
TEST_F(GroupTest, ChangesNotifyByTheirRuleAndNoChangeIsSilent)
{
    // The rule the numbers follow: an operation on single members notifies once per member that
    // really enters or leaves, and AddGroup notifies once per kind, entities or particles, that
    // gained something.
    const struct
    {
        const char* name;
        // Acts on a group of a and p; gives the operation's result where it has one.
        std::function<std::optional<bool>(Group&)> change;
        int notifications;
        // Empty for operations that return nothing. An empty optional differs from one holding
        // false, so "no result" and "nothing changed" can't be confused.
        std::optional<bool> result;
    } rows[] = {
        {"Add of a new entity", [&](Group& g) { return g.Add(m_b); }, 1, true},
        {"Add of a member", [&](Group& g) { return g.Add(m_a); }, 0, false},
        {"Remove of a member, twice",
         [&](Group& g)
         {
             // The second call finds a stranger and must stay silent, so the total is 1 and not 2.
             g.Remove(m_a);
             g.Remove(m_a);
             return std::nullopt;
         },
         1, std::nullopt},
        {"Remove of a stranger", [&](Group& g) { return g.Remove(m_b), std::nullopt; }, 0,
         std::nullopt},
        {"AddParticle of a new one", [&](Group& g) { return g.AddParticle(m_q), std::nullopt; }, 1,
         std::nullopt},
        {"AddParticle of a member", [&](Group& g) { return g.AddParticle(m_p), std::nullopt; }, 0,
         std::nullopt},
        {"RemoveParticle of a member, twice",
         [&](Group& g)
         {
             g.RemoveParticle(m_p);
             g.RemoveParticle(m_p);
             return std::nullopt;
         },
         1, std::nullopt},
        {"RemoveParticle of a stranger",
         [&](Group& g) { return g.RemoveParticle(m_q), std::nullopt; }, 0, std::nullopt},
        {"AddGroup bringing entities and particles",
         [&](Group& g) {
             // The group has m_a and m_p, so m_b, m_c and m_q are new. Two entities share one
             // notification and the particle makes another: 2, not 3.
             return g.AddGroup(Listened({m_a, m_b, m_c}, {m_p, m_q}));
         },
         2, true},
        {"AddGroup bringing entities only",
         [&](Group& g) { return g.AddGroup(Listened({m_b}, {m_p})); }, 1, true},
        {"AddGroup bringing particles only",
         [&](Group& g) { return g.AddGroup(Listened({m_a}, {m_q})); }, 1, true},
        {"AddGroup of members only", [&](Group& g) { return g.AddGroup(Listened({m_a}, {m_p})); },
         0, false},
        {"AddGroup of an empty group", [&](Group& g) { return g.AddGroup(Listened({})); }, 0,
         false},
        {"RemapEntities of a member",
         [&](Group& g)
         {
             // m_a leaves and m_b enters, which makes 2. The pair for m_c concerns a stranger and
             // adds nothing, neither a member nor a notification.
             app::EntityMap map;
             map.insert(m_a, m_b);
             map.insert(m_c, m_c);
             g.RemapEntities(map);
             return std::nullopt;
         },
         2, std::nullopt},
        {"Add, then RemapEntities onto the added member",
         [&](Group& g)
         {
             // The Add notifies once. The remap then takes m_a out, which notifies again, but its
             // replacement is a member already and enters silently: 2 in all, not 3.
             g.Add(m_b);
             app::EntityMap map;
             map.insert(m_a, m_b);
             g.RemapEntities(map);
             return std::nullopt;
         },
         2, std::nullopt},
        {"Copy", [&](Group& g) { return g.Copy(), std::nullopt; }, 0, std::nullopt},
        {"SymmetricDifference",
         [&](Group& g) { return Group::SymmetricDifference(&g, Listened({m_b})), std::nullopt; }, 0,
         std::nullopt},
    };
    for (const auto& row : rows)
    {
        // Each row changes its group, so each gets a new one holding m_a and m_p.
        const GroupPtr group = Listened({m_a}, {m_p});
        // Clears the calls left by the row before, since the counter lives as long as the test.
        m_counter->calls = 0;
        const std::optional<bool> result = row.change(*group);
        EXPECT_EQ(row.notifications, m_counter->calls) << row.name;
        EXPECT_EQ(row.result, result) << row.name;
    }
}

// An entity survives Trim if the scene holds it, a particle if the simulation does. Unlike
// AddGroup, Trim notifies for each loss: three entities gone give 3 calls, an entity and a
// particle give 2.
TEST_F(GroupTest, TrimmingDropsWhatTheSceneAndTheSimulationNoLongerHoldOneAtATime)
{
    const struct
    {
        const char* name;
        bool aInScene, bInScene, cInScene, pInSimulation;
        int notifications;
    } rows[] = {
        {"all alive", true, true, true, true, 0},
        {"three entities gone", false, false, false, true, 3},
        {"an entity and a particle gone", true, false, true, false, 2},
    };
    for (const auto& row : rows)
    {
        const GroupPtr group = Listened({m_a, m_b, m_c}, {m_p});
        // One list drives both the placing and the expected set, so the two can't drift apart when
        // a row is added.
        const std::pair<EntityPtr, bool> placed[] = {
            {m_a, row.aInScene}, {m_b, row.bInScene}, {m_c, row.cInScene}};
        std::set<app::Entity*> kept;
        for (const auto& entity : placed)
            if (entity.second)
            {
                m_scene.AddEntity(entity.first);
                kept.insert(entity.first.Get());
            }
        if (row.pInSimulation)
            m_sim.AddParticle(m_p);
        // Reset after the setup, so that just the calls made by Trim are compared.
        m_counter->calls = 0;
        group->Trim();
        EXPECT_EQ(row.notifications, m_counter->calls) << row.name;
        EXPECT_EQ(kept, EntitiesOf(*group)) << row.name;
        EXPECT_EQ(row.pInSimulation ? std::set<physics::Particle*>{m_p.Get()}
                                    : std::set<physics::Particle*>{},
                  ParticlesOf(*group))
            << row.name;
        // Empties the world for the next row. The last row expects m_p to be gone although the
        // rows before it put it into the simulation, so this has to clear particles as well as
        // entities.
        m_scene.ClearScene();
    }
}

// The two nulls fail in different places: a null entity in an assertion, a null group in the smart
// pointer when it is dereferenced. Both must throw before the sets or the listeners are touched.
TEST_F(GroupTest, NullMembersAndGroupsAreRefusedBeforeAnythingChanges)
{
    const GroupPtr group = Listened({m_a});
    // The message is searched for the failed condition and not compared whole, so the text around
    // it is free to change.
    const std::string added =
        testsupport::FailureText<BadCoderException>([&] { group->Add(EntityPtr()); });
    EXPECT_NE(std::string::npos, added.find("assertion failed: \"entity\"")) << added;
    EXPECT_EQ(std::string("Tried to dereference a NULL SharedPtr"),
              testsupport::FailureText<std::runtime_error>([&] { group->AddGroup(GroupPtr()); }));
    // The same group took both failed calls, so this one check covers them both.
    EXPECT_EQ(std::set<app::Entity*>{m_a.Get()}, EntitiesOf(*group));
    EXPECT_EQ(0, m_counter->calls);
}

// A group made from a set or from one entity has an empty name, and the flag is true for a name
// and for a set alike.
TEST_F(GroupTest, TheConstructorsTakeANameASetOrOneEntity)
{
    const Group named("bridge");
    EXPECT_EQ("bridge", named.m_name);
    EXPECT_TRUE(named.m_isUserGroup);
    EXPECT_TRUE(named.m_entities.empty());
    EXPECT_TRUE(named.m_particles.empty());

    // Two different entities, so the constructor has to take over the whole set and not just its
    // first element.
    app::EntitySet set;
    set.insert(m_a);
    set.insert(m_b);
    const Group fromSet(set);
    EXPECT_EQ("", fromSet.m_name);
    EXPECT_TRUE(fromSet.m_isUserGroup);
    EXPECT_EQ((std::set<app::Entity*>{m_a.Get(), m_b.Get()}), EntitiesOf(fromSet));
    EXPECT_TRUE(Group(app::EntitySet()).m_entities.empty());

    const Group single(m_c);
    EXPECT_EQ("", single.m_name);
    EXPECT_EQ(std::set<app::Entity*>{m_c.Get()}, EntitiesOf(single));
}

// ContainsAll and ContainsAny take a set of entities, while SharesMembers compares whole groups
// and falls back on particles when no entity is common.
TEST_F(GroupTest, MembershipQueriesLookAtEntitiesAndThenParticles)
{
    const GroupPtr group = Listened({m_a, m_b}, {m_p});
    const auto setOf = [](std::initializer_list<EntityPtr> entities)
    {
        app::EntitySet set;
        for (const EntityPtr& entity : entities)
            set.insert(entity);
        return set;
    };
    const struct
    {
        const char* name;
        app::EntitySet set;
        // True for the empty set, because no element of it is missing from the group. ContainsAny
        // is false there, because no element is present.
        bool all;
        bool any;
    } rows[] = {
        {"the empty set", setOf({}), true, false},
        {"one member", setOf({m_a}), true, true},
        {"both members", setOf({m_b, m_a}), true, true},
        {"a member and a stranger", setOf({m_a, m_c}), false, true},
        {"a stranger", setOf({m_c}), false, false},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.all, group->ContainsAll(row.set)) << row.name;
        EXPECT_EQ(row.any, group->ContainsAny(row.set)) << row.name;
    }

    const struct
    {
        const char* name;
        GroupPtr other;
        // The row with a common particle has m_c as its one entity, a stranger to the group, so
        // its answer can come from m_p alone.
        bool shares;
    } others[] = {
        {"a common entity", Listened({m_c, m_b}), true},
        {"a common particle only", Listened({m_c}, {m_q, m_p}), true},
        {"nothing in common", Listened({m_c}, {m_q}), false},
        {"an empty group", Listened({}), false},
    };
    for (const auto& row : others)
    {
        EXPECT_EQ(row.shares, group->SharesMembers(row.other)) << row.name;
        // Asked the other way round as well, since sharing must not depend on which group is
        // asked.
        EXPECT_EQ(row.shares, row.other->SharesMembers(group)) << row.name;
    }
}

TEST_F(GroupTest, EntityIDsAreTheMembers)
{
    const GroupPtr group = Listened({m_a, m_b, m_c}, {m_p});
    // The order of the IDs is left open, so they are compared as a set.
    const std::vector<uint32_t> ids = group->GetEntityIDs();
    EXPECT_EQ((std::set<uint32_t>{m_a->GetEntityID(), m_b->GetEntityID(), m_c->GetEntityID()}),
              std::set<uint32_t>(ids.begin(), ids.end()));
    // A set would hide an ID listed twice, so the length is checked too. It is 3 and not 4: the
    // particle contributes no ID.
    EXPECT_EQ(3u, ids.size());
    EXPECT_TRUE(Listened({})->GetEntityIDs().empty());
}

// Members with a box that is not finite widen nothing; particles count with the water's radius.
TEST_F(GroupTest, TheBoundingBoxTakesFiniteBoxesAndParticlesWithTheirRadius)
{
    const math::real r = physics::SPH::GetInstance()->m_radius.Get();
    // With a radius of 0 the particle rows would pass even if CalcAABB ignored the radius, so the
    // test stops here.
    ASSERT_GT(r, 0);
    // Centre and size, not corners: this box reaches from (-1, -1) to (1, 1).
    const auto box = MakeBox(Vec2(0, 0), Vec2(2, 2));
    const apptest::RecordingEntityPtr broken = MakeRecording();
    // One coordinate is NaN and the others are finite. The whole box has to be skipped: taking
    // over its good corner would pull the result's min to (-100, -100).
    broken->box = math::BoundingBox2(Vec2(-100, -100), Vec2(math::NaN(), 100));
    // In the last row the particle spans 5 - r to 5 + r in x and -r to r in y. The expected y
    // range of -1 to 1 therefore holds as long as the water's radius is no more than 1.
    const struct
    {
        const char* name;
        std::vector<EntityPtr> entities;
        std::vector<ParticlePtr> particles;
        math::BoundingBox2 box;
    } rows[] = {
        {"nothing", {}, {}, math::BoundingBox2()},
        {"a plane only", {MakeGround()}, {}, math::BoundingBox2()},
        {"a box, a plane and a broken box",
         {box, MakeGround(), broken},
         {},
         {Vec2(-1, -1), Vec2(1, 1)}},
        {"a particle", {}, {MakeParticle(Vec2(5, 6))}, {Vec2(5 - r, 6 - r), Vec2(5 + r, 6 + r)}},
        {"a box and a particle", {box}, {MakeParticle(Vec2(5, 0))}, {Vec2(-1, -1), Vec2(5 + r, 1)}},
    };
    for (const auto& row : rows)
    {
        const math::BoundingBox2 result = Holding(row.entities, row.particles)->CalcAABB();
        EXPECT_EQ(row.box.min, result.min) << row.name;
        EXPECT_EQ(row.box.max, result.max) << row.name;
    }
    // The "nothing" row compares with a default box; these two lines pin the values such a box
    // has.
    EXPECT_EQ(Vec2(kInf, kInf), Group().CalcAABB().min);
    EXPECT_EQ(Vec2(-kInf, -kInf), Group().CalcAABB().max);
}

// Unlike CalcAABB, the oriented box takes a particle as its bare centre, without the radius.
TEST_F(GroupTest, TheOrientedBoxFitsTheMembersPoints)
{
    const auto box = MakeBox(Vec2(1, 1), Vec2(4, 2));
    // Turned so that the fitted axes need not be the world's axes.
    box->GetGeom()->SetAngle(0.5f);
    const ParticlePtr far = MakeParticle(Vec2(8, -3));
    // Gathers by hand the points the group should use, the box's own and then the particle's
    // position, and lets OBB2D::Fit give the expected box.
    math::Vec2List points;
    box->AddPoints(points);
    points.push_back(far->m_pos);
    // One point gives a box with zero extents at that point. The axes stay at the defaults of
    // OBB2D.
    math::OBB2D single;
    single.center = Vec2(2, 3);
    single.halfExtents = Vec2(0, 0);
    const struct
    {
        const char* name;
        std::vector<EntityPtr> entities;
        std::vector<ParticlePtr> particles;
        math::OBB2D box;
    } rows[] = {
        {"nothing", {}, {}, math::OBB2D()},
        {"a plane, which has no points", {MakeGround()}, {}, math::OBB2D()},
        {"one particle", {}, {MakeParticle(Vec2(2, 3))}, single},
        {"a box and a particle", {box}, {far}, math::OBB2D::Fit(points.data(), points.size())},
    };
    for (const auto& row : rows)
    {
        const GroupPtr group = Holding(row.entities, row.particles);
        const math::OBB2D result = group->CalcOBB();
        EXPECT_EQ(row.box.center, result.center) << row.name;
        EXPECT_EQ(row.box.axis1, result.axis1) << row.name;
        EXPECT_EQ(row.box.axis2, result.axis2) << row.name;
        EXPECT_EQ(row.box.halfExtents, result.halfExtents) << row.name;
        // GetPoints has to report the same centre as CalcOBB, also for a group without points.
        EXPECT_EQ(result.center, group->GetPoints().center) << row.name;
    }
    // Negative extents tell an empty group from one with a single point, whose extents are 0.
    EXPECT_EQ(Vec2(-kInf, -kInf), Group().CalcOBB().halfExtents);
}

// Accepts any key, so no lookup can fail for want of a translation.
bool AnyKey(const util::String&)
{
    return true;
}

// The brackets show which key was asked for and that it went through the translation. A count
// stays outside them, as in "3 <Type_Box_plural>".
util::String Bracketed(const util::String& key)
{
    return "<" + key + ">";
}

// One entity gives the singular key without a number, several give their count and the plural key.
// Kinds widen from box, circle, polygon or plane to Geom, and to Entity once a joint or pen is
// mixed with another kind.
TEST_F(GroupTest, TheDescriptionNamesTheNarrowestKindThatFitsEveryMember)
{
    // Plain functions and not capturing lambdas, so the pointers handed over remain valid after
    // the test ends.
    gui::SetTranslation(&AnyKey, &Bracketed);
    // Makes a new entity at each call. One hinge listed twice would be a single member, and the
    // row with two hinges would get the singular text.
    const auto hinge = [] { return EntityPtr(new app::HingeEntity(0.1f)); };
    const auto polygon = []
    { return EntityPtr(new app::PolyEntity(physics::CreateBoxPolygon(0, 0, 1, 1))); };
    const struct
    {
        const char* name;
        std::vector<EntityPtr> entities;
        // Particles decide the text only when there are no entities: two alone give WaterGroup,
        // while a box with three is still a box.
        int particles;
        util::String text;
    } rows[] = {
        {"no members", {}, 0, "<EmptyGroup>"},
        {"water only", {}, 2, "<WaterGroup>"},
        {"one box", {MakeBox(Vec2(0, 0))}, 0, "<Type_Box>"},
        {"three boxes",
         {MakeBox(Vec2(0, 0)), MakeBox(Vec2(0, 0)), MakeBox(Vec2(0, 0))},
         0,
         "3 <Type_Box_plural>"},
        {"two circles",
         {MakeCircle(Vec2(0, 0), 1), MakeCircle(Vec2(0, 0), 1)},
         0,
         "2 <Type_Circle_plural>"},
        {"a polygon", {polygon()}, 0, "<Type_Polygon>"},
        {"a plane", {MakeGround()}, 0, "<Type_Plane>"},
        {"a box and a circle",
         {MakeBox(Vec2(0, 0)), MakeCircle(Vec2(0, 0), 1)},
         0,
         "2 <Type_Geom_plural>"},
        {"a plane and a polygon", {MakeGround(), polygon()}, 0, "2 <Type_Geom_plural>"},
        {"a fixed joint", {EntityPtr(new app::FixJointEntity(0.1f))}, 0, "<Type_FixJoint>"},
        {"two hinges", {hinge(), hinge()}, 0, "2 <Type_Hinge_plural>"},
        {"a spring", {EntityPtr(new app::SpringEntity(0.1f))}, 0, "<Type_Spring>"},
        {"a tracer", {EntityPtr(new app::TracerEntity(0.1f))}, 0, "<Type_Tracer>"},
        {"a laser pen", {EntityPtr(new app::LaserPenEntity(0.1f))}, 0, "<Type_LaserPen>"},
        {"a hinge and a spring",
         {hinge(), EntityPtr(new app::SpringEntity(0.1f))},
         0,
         "2 <Type_Entity_plural>"},
        {"a box and a hinge", {MakeBox(Vec2(0, 0)), hinge()}, 0, "2 <Type_Entity_plural>"},
        {"an entity of no kind", {MakeRecording()}, 0, "<Type_Entity>"},
        {"a box and water", {MakeBox(Vec2(0, 0))}, 3, "<Type_Box>"},
    };
    for (const auto& row : rows)
    {
        std::vector<ParticlePtr> particles;
        for (int i = 0; i < row.particles; ++i)
            particles.push_back(MakeParticle(Vec2(float(i), 0)));
        EXPECT_EQ(row.text, Holding(row.entities, particles)->GetDescription()) << row.name;
    }
}

// ReadName throws when the record has no "name", and the group keeps the name it had.
TEST_F(GroupTest, TheNameIsReadFromAndWrittenToARecord)
{
    Group group("bridge");
    script::ReflectedSerializer record;
    EXPECT_EQ("Failed to find attribute \"name\"",
              testsupport::FailureText<BadDataException>([&] { group.ReadName(record); }));
    EXPECT_EQ("bridge", group.m_name);

    // Puts an old value in place first, so WriteName must replace it and not merely fill a gap.
    record.Set("name", util::String("old"));
    group.WriteName(record);
    EXPECT_EQ("bridge", record.Get<util::String>("name"));
    // A count of 1 shows that writing the name adds no other key to the record.
    EXPECT_EQ(1u, record.GetValues().size());

    record.Set("name", util::String("tower"));
    group.ReadName(record);
    EXPECT_EQ("tower", group.m_name);
}

TEST_F(GroupTest, ACopyAppendsAnUnderscoreAndKeepsTheFlagAndTheMembers)
{
    const GroupPtr group = Listened({m_a, m_b}, {m_p});
    group->m_name = "bridge";
    // The opposite of the default, so a copy that failed to carry the flag over would show true.
    group->m_isUserGroup = false;
    const GroupPtr copy = group->Copy();
    EXPECT_EQ("bridge_", copy->m_name);
    // The underscore is added at each copy, whatever the name ends with, and an empty name becomes
    // "_".
    EXPECT_EQ("bridge__", copy->Copy()->m_name);
    EXPECT_EQ("_", Group().Copy()->m_name);
    EXPECT_FALSE(copy->m_isUserGroup);
    EXPECT_TRUE(Group().Copy()->m_isUserGroup);
    EXPECT_EQ(EntitiesOf(*group), EntitiesOf(*copy));
    EXPECT_EQ(ParticlesOf(*group), ParticlesOf(*copy));
    EXPECT_EQ(0u, copy->m_changeCallbacks.GetSize()) << "the copy has listeners of its own";
    // Both groups hold the same entities but each has its own set: removing m_a from the copy
    // leaves two entities in the original and calls none of its listeners.
    copy->Remove(m_a);
    EXPECT_EQ(0, m_counter->calls);
    EXPECT_EQ(2u, group->m_entities.size());
}

TEST_F(GroupTest, TheSymmetricDifferenceHoldsWhatBelongsToExactlyOne)
{
    const GroupPtr a = Listened({m_a, m_b}, {m_p});
    const GroupPtr b = Listened({m_b, m_c}, {m_p, m_q});
    // Names one operand to show that the result does not inherit a name.
    a->m_name = "a";
    // m_b and m_p are in both groups and drop out. m_a comes from the first, m_c and m_q from the
    // second.
    const GroupPtr both = Group::SymmetricDifference(a, b);
    EXPECT_EQ("", both->m_name);
    EXPECT_TRUE(both->m_isUserGroup);
    EXPECT_EQ((std::set<app::Entity*>{m_a.Get(), m_c.Get()}), EntitiesOf(*both));
    EXPECT_EQ(std::set<physics::Particle*>{m_q.Get()}, ParticlesOf(*both));
    EXPECT_TRUE(Group::SymmetricDifference(a, a)->m_entities.empty());
}

TEST_F(GroupTest, RemappingSwapsMembersForTheirReplacements)
{
    const GroupPtr group = Listened({m_a, m_b}, {m_p});
    const EntityPtr x = MakeRecording();
    app::EntityMap map;
    map.insert(m_a, x);
    // m_c is no member, so its replacement must not enter the group.
    map.insert(m_c, MakeRecording());
    group->RemapEntities(map);
    // m_b has no entry in the map and stays as it is.
    EXPECT_EQ((std::set<app::Entity*>{x.Get(), m_b.Get()}), EntitiesOf(*group));
    EXPECT_EQ(std::set<physics::Particle*>{m_p.Get()}, ParticlesOf(*group));
}

// The callbacks go first, then the particles, then the entities, and nobody is told.
TEST_F(GroupTest, DestructionReleasesCallbacksParticlesAndEntitiesInThatOrder)
{
    // Declared before the group, so the recorder outlives it even if the test is left early.
    apptest::DeathRecorder deaths;
    GroupPtr group(new Group("doomed"));
    {
        // The inner scope drops these local pointers, which leaves the group as the holder that
        // keeps the three objects alive. Held any longer, they would outlive the group and their
        // deaths would not be recorded.
        const EntityPtr entity = MakeRecording();
        const ParticlePtr particle = MakeParticle(Vec2(0, 0));
        const util::CallbackPtr callback = m_counter->Callback();
        group->Add(entity);
        group->AddParticle(particle);
        group->m_changeCallbacks.Add(callback);
        deaths.Watch(*entity, "entity");
        deaths.Watch(*particle, "particle");
        deaths.Watch(*callback, "callback");
    }
    m_counter->calls = 0;
    // Gives up the last reference, which destroys the group at once. The deaths can then be read
    // in the order they happened.
    group = GroupPtr();
    EXPECT_EQ((std::vector<util::String>{"callback", "particle", "entity"}), deaths.Deaths());
    EXPECT_EQ(0, m_counter->calls);
}

} // namespace
