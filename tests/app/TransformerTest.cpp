/*
 * Checks how a Transformer moves a group of entities and particles and what it leaves behind when
 * the move ends. A test builds a scene, makes a Transformer for a group, calls Apply for any steps
 * and then lets the last pointer go, which is what finishes the move. The inner blocks mark that
 * point: checks inside them see the held state, with static bodies and particles and recorded
 * joints, and checks after them see rebuilt bodies and reattached joints. Boxes enter the scene
 * before the joints and pens that attach to them.
 */
#include "app/scene/Transformer.h"
#include "SceneFixture.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "math/Math.h"
#include "physics/body/Box.h"
#include "physics/body/WorldGeom.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace
{

using math::Vec2;

// A box that counts its transform steps and, on request, fails to end its move.
class CountingBox : public app::BoxEntity
{
public:
    explicit CountingBox(const Vec2& position)
        : app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), position)))
    {
    }
    void Transform(const math::TMat2D<float>& step) override
    {
        ++steps;
        app::BoxEntity::Transform(step);
    }
    void EndTransform() override
    {
        // The base class ends the move before the throw, so even a failing box is no longer
        // transforming. The last test relies on this.
        app::BoxEntity::EndTransform();
        if (failEnd)
            throw std::runtime_error("end refused");
    }
    int steps = 0;
    bool failEnd = false;
};

using CountingBoxPtr = util::SharedPtr<CountingBox>;

class TransformerTest : public apptest::SceneTest
{
protected:
    // The box is 1 by 1, so it reaches 0.5 from the position on either side. The tests choose
    // their anchors and gaps by that.
    CountingBoxPtr AddBox(const Vec2& position)
    {
        const CountingBoxPtr box(new CountingBox(position));
        m_scene.AddEntity(box);
        return box;
    }
    // Takes the ends as world points and attaches them to the shapes found there, so the boxes
    // have to be in the scene already. An end with no box under it goes to the world's shape.
    template <class Joint> util::SharedPtr<Joint> AddJoint(const Vec2& end0, const Vec2& end1)
    {
        const util::SharedPtr<Joint> joint(new Joint(0.1f));
        joint->AttachToGeoms(end0, end1);
        m_scene.AddEntity(joint);
        return joint;
    }
    util::SharedPtr<app::TracerEntity> AddTracer(const Vec2& at)
    {
        const util::SharedPtr<app::TracerEntity> tracer(new app::TracerEntity(0.1f));
        tracer->AttachAt(at);
        m_scene.AddEntity(tracer);
        return tracer;
    }
    // Moves the group by one step and finishes the move.
    static void Move(const app::GroupPtr& group, const math::TMat2D<float>& step)
    {
        // There is no call to finish: the move ends when this pointer goes out of scope on return.
        // Entities and bodies are in their final state only after that.
        const app::TransformerPtr transformer(new app::Transformer(group, physics::GeomSet()));
        transformer->Apply(step);
    }
    static math::TMat2D<float> Shift(float dx, float dy)
    {
        // The first two arguments are the cosine and sine of the turn, so 1 and 0 mean none.
        return math::TMat2D<float>(1, 0, dx, dy);
    }
    static Vec2 PositionOf(const app::GeomEntity& entity) { return entity.GetGeom()->m_pos; }
    static void ExpectNear(const Vec2& expected, const Vec2& actual, const std::string& name,
                           float tolerance = 1e-4f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << name;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << name;
    }
    bool IsWorld(const physics::GeomPtr& geom) const
    {
        return geom == physics::GeomPtr(m_sim.GetWorldGeom());
    }

    // Collects log messages while a test runs. The failure test reads it to find the error that
    // the Transformer reports instead of throwing.
    testsupport::LogCapture m_log;
};

TEST_F(TransformerTest, WaterAloneMovesEveryParticleAndRebuildsNothing)
{
    const auto box = AddBox(Vec2(5, 5));
    // Holding the old body keeps it alive, so a rebuilt one could not turn up at the same address
    // and pass the comparison at the end.
    const physics::BodyPtr body = box->GetBody();
    const physics::ParticlePtr particles[] = {MakeParticle(Vec2(0, 0)), MakeParticle(Vec2(1, 2))};
    const app::GroupPtr water(new app::Group);
    for (const physics::ParticlePtr& particle : particles)
    {
        m_sim.AddParticle(particle);
        water->AddParticle(particle);
    }
    {
        const app::TransformerPtr transformer(new app::Transformer(water, physics::GeomSet()));
        EXPECT_TRUE(transformer->GetEntities().empty());
        // Particles are held static while the Transformer lives and let go when it ends.
        for (const physics::ParticlePtr& particle : particles)
            EXPECT_TRUE(particle->m_static);
        transformer->Apply(Shift(1, 0));
        transformer->Apply(Shift(0, 2));
    }
    ExpectNear(Vec2(1, 2), particles[0]->m_pos, "first particle");
    ExpectNear(Vec2(2, 4), particles[1]->m_pos, "second particle");
    for (const physics::ParticlePtr& particle : particles)
        EXPECT_FALSE(particle->m_static);
    EXPECT_EQ(body.Get(), box->GetBody().Get()) << "the box's body is left alone";
}

// Apply is relative: each step starts from where the last one left everything.
TEST_F(TransformerTest, StepsComposeFromWhereTheLastOneLeft)
{
    const auto box = AddBox(Vec2(1, 0));
    const physics::ParticlePtr particle = MakeParticle(Vec2(0, 1));
    m_sim.AddParticle(particle);
    const app::GroupPtr group = MakeGroup({box});
    group->AddParticle(particle);
    {
        const app::TransformerPtr transformer(new app::Transformer(group, physics::GeomSet()));
        EXPECT_TRUE(box->IsTransforming());
        EXPECT_TRUE(box->GetBody()->m_static);
        transformer->Apply(Shift(5, 0));
        // A quarter turn about the origin, applied to the shifted places: the box goes from (1, 0)
        // to (6, 0) to (0, 6), and the particle from (0, 1) to (5, 1) to (-1, 5). Starting again
        // from the original places would lose the shift.
        transformer->Apply(math::TMat2D<float>(0, 1, 0, 0));
        ExpectNear(Vec2(0, 6), PositionOf(*box), "box");
        ExpectNear(Vec2(-1, 5), particle->m_pos, "particle");
    }
    EXPECT_FALSE(box->IsTransforming());
    EXPECT_FALSE(box->GetBody()->m_static);
}

TEST_F(TransformerTest, AHingeToTheBackgroundIsFoundAgainAtItsMovedAnchor)
{
    const auto box = AddBox(Vec2(0, 0));
    const auto hinge = AddJoint<app::HingeEntity>(Vec2(0.2f, 0.1f), Vec2(0.2f, 0.1f));
    ASSERT_TRUE(hinge->m_geoms[0] && hinge->m_geoms[1]);
    // Either end may be the one on the background, so the test finds out which instead of relying
    // on an order.
    const int worldEnd = IsWorld(hinge->m_geoms[0]) ? 0 : 1;
    ASSERT_TRUE(IsWorld(hinge->m_geoms[worldEnd]));
    {
        const app::TransformerPtr transformer(
            new app::Transformer(MakeGroup({box}), physics::GeomSet()));
        // The hinge is recorded although the group holds only the box, because its other end is on
        // the background.
        ASSERT_EQ(1u, transformer->GetJoints().size());
        const app::Transformer::JointRecord& record = transformer->GetJoints()[0];
        EXPECT_EQ(hinge.Get(), record.joint.Get());
        // A set flag marks the end whose shape must be looked up again at its moved point. The end
        // on the moved box needs no search, since its shape comes along.
        EXPECT_TRUE(record.find[worldEnd]);
        EXPECT_FALSE(record.find[1 - worldEnd]);
        transformer->Apply(Shift(1, 0));
        ExpectNear(Vec2(1.2f, 0.1f), transformer->GetJoints()[0].worldPos[worldEnd], "record");
    }
    EXPECT_EQ(box->GetGeom(), hinge->m_geoms[1 - worldEnd]);
    EXPECT_TRUE(IsWorld(hinge->m_geoms[worldEnd]));
    for (int end = 0; end < 2; ++end)
    {
        // The entity's own world points and the anchors of the physics hinge are separate values,
        // and both must have followed the move.
        ExpectNear(Vec2(1.2f, 0.1f), hinge->m_worldPos[end], "world anchor");
        ExpectNear(Vec2(1.2f, 0.1f), hinge->m_hinge->GetWorldAnchor(end), "physics anchor");
    }
    EXPECT_TRUE(m_sim.HasConstraint(hinge->m_hinge));
    EXPECT_FALSE(hinge->IsTransforming());
}

// Box a spans -1..1, box b 0.5..2.5; the hinge at (0.75, 0) lies on both.
TEST_F(TransformerTest, AHingeBetweenAMovedAndAStillShapeFollowsOnlyAsAMember)
{
    const struct
    {
        const char* name;
        bool hingeInGroup;
        size_t records;
        Vec2 stillEnd;
    } rows[] = {
        {"hinge outside the group", false, 0, Vec2(0.75f, 0)},
        {"hinge in the group", true, 1, Vec2(0.95f, 0)},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        const auto a = MakeBox(Vec2(0, 0), Vec2(2, 2));
        const auto b = MakeBox(Vec2(1.5f, 0), Vec2(2, 2));
        m_scene.AddEntity(b);
        m_scene.AddEntity(a);
        const auto hinge = AddJoint<app::HingeEntity>(Vec2(0.75f, 0), Vec2(0.75f, 0));
        // Both shapes lie under the point, so which end took which is read back here.
        const int stillEnd = hinge->m_geoms[0] == b->GetGeom() ? 0 : 1;
        ASSERT_EQ(b->GetGeom(), hinge->m_geoms[stillEnd]) << row.name;
        ASSERT_EQ(a->GetGeom(), hinge->m_geoms[1 - stillEnd]) << row.name;
        // Kept to tell whether the move built a new physics hinge. That happens only when the
        // hinge is in the group.
        const physics::HingePtr physicsHinge = hinge->m_hinge;
        const Vec2 stillLocal = hinge->m_localPos[stillEnd];
        const app::GroupPtr group = row.hingeInGroup ? MakeGroup({a, hinge}) : MakeGroup({a});
        {
            const app::TransformerPtr transformer(new app::Transformer(group, physics::GeomSet()));
            EXPECT_EQ(row.records, transformer->GetJoints().size()) << row.name;
            transformer->Apply(Shift(0.2f, 0));
        }
        EXPECT_EQ(b->GetGeom(), hinge->m_geoms[stillEnd]) << row.name;
        EXPECT_EQ(a->GetGeom(), hinge->m_geoms[1 - stillEnd]) << row.name;
        EXPECT_EQ(row.hingeInGroup, physicsHinge != hinge->m_hinge) << row.name;
        // As a member the hinge moves from 0.75 to 0.95, which is 0.95 - 1.5 = -0.55 from the
        // centre of b. Otherwise the end on b keeps its place on that shape.
        const Vec2 expectedLocal = row.hingeInGroup ? Vec2(-0.55f, 0) : stillLocal;
        ExpectNear(expectedLocal, hinge->m_localPos[stillEnd], row.name);
        ExpectNear(row.stillEnd, hinge->m_hinge->GetWorldAnchor(stillEnd), row.name);
    }
}

TEST_F(TransformerTest, ASpringToTheBackgroundIsNotRecorded)
{
    const auto box = AddBox(Vec2(0, 0));
    // One end is on the box and the other on the background at (3, 3). A hinge attached like this
    // would be recorded and carried along, but the spring keeps its far end where it is.
    const auto spring = AddJoint<app::SpringEntity>(Vec2(0, 0), Vec2(3, 3));
    ASSERT_TRUE(spring->m_geoms[0] && spring->m_geoms[1]);
    const physics::GeomPtr ends[] = {spring->m_geoms[0], spring->m_geoms[1]};
    {
        const app::TransformerPtr transformer(
            new app::Transformer(MakeGroup({box}), physics::GeomSet()));
        EXPECT_TRUE(transformer->GetJoints().empty());
        EXPECT_EQ(1u, transformer->GetEntities().size()) << "the box alone";
        transformer->Apply(Shift(1, 0));
    }
    EXPECT_EQ(ends[0], spring->m_geoms[0]);
    EXPECT_EQ(ends[1], spring->m_geoms[1]);
    EXPECT_FALSE(spring->IsTransforming());
}

// A pen on a moved box rides along untouched; one of the group on a box that stays keeps its
// own world point during the move and is pinned anew under it at the end.
TEST_F(TransformerTest, HooksRideAlongOrAreFoundAgain)
{
    const auto moved = AddBox(Vec2(0, 0));
    const auto still = MakeBox(Vec2(5, 0), Vec2(2, 2));
    m_scene.AddEntity(still);
    const auto rider = AddTracer(Vec2(0.1f, 0.1f));
    const auto jumper = AddTracer(Vec2(5, 0));
    ASSERT_EQ(moved->GetGeom(), rider->GetGeom());
    ASSERT_EQ(still->GetGeom(), jumper->GetGeom());
    {
        const app::TransformerPtr transformer(
            new app::Transformer(MakeGroup({moved, rider, jumper}), physics::GeomSet()));
        const app::EntityList& entities = transformer->GetEntities();
        // The rider already follows its box, so it is left out of the entities to move. Moving it
        // as well would shift it twice.
        EXPECT_EQ(entities.end(), std::find(entities.begin(), entities.end(), rider));
        EXPECT_NE(entities.end(), std::find(entities.begin(), entities.end(), jumper));
        EXPECT_FALSE(rider->IsTransforming());
        EXPECT_TRUE(jumper->IsTransforming());
        transformer->Apply(Shift(0.5f, 0));
        ExpectNear(Vec2(5.5f, 0), jumper->GetPos(), "the jumper during the move");
    }
    ExpectNear(Vec2(0.6f, 0.1f), rider->GetPos(), "the rider");
    EXPECT_EQ(still->GetGeom(), jumper->GetGeom());
    // The still box is centred at x = 5, so the world point 5.5 is 0.5 from its centre. The box
    // spans 4 to 6, which is why the search at the end finds the same shape again.
    ExpectNear(Vec2(0.5f, 0), jumper->GetLocalPos(), "the jumper's point on its box");
    ExpectNear(Vec2(5.5f, 0), jumper->GetPos(), "the jumper");
}

TEST_F(TransformerTest, APenOfTheGroupBreaksItsTrailOncePerMove)
{
    const struct
    {
        const char* name;
        std::vector<Vec2> trail;
        // How many gaps the whole move adds. Two steps are applied, so a break per step would show
        // as 2. An empty trail has nothing to separate, and one that already ends in NaN needs no
        // second gap.
        size_t breaks;
    } rows[] = {
        {"a trail", {Vec2(0, 0), Vec2(0.1f, 0)}, 1},
        {"an empty trail", {}, 0},
        {"a trail ending in a break", {Vec2(0, 0), Vec2(math::NaN(), math::NaN())}, 0},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        const auto box = AddBox(Vec2(0, 0));
        const auto tracer = AddTracer(Vec2(0, 0));
        for (const Vec2& point : row.trail)
            tracer->m_trail.push_back(app::TracerEntity::TrailPoint{0, point, Vec2(0, 0)});
        {
            const app::TransformerPtr transformer(
                new app::Transformer(MakeGroup({box, tracer}), physics::GeomSet()));
            transformer->Apply(Shift(1, 0));
            transformer->Apply(Shift(1, 0));
        }
        ASSERT_EQ(row.trail.size() + row.breaks, tracer->m_trail.size()) << row.name;
        // The empty trail stays empty, and calling back() on it would be undefined.
        if (row.breaks)
        {
            EXPECT_FALSE(math::IsFinite(tracer->m_trail.back().position)) << row.name;
        }
    }
}

// Three glued boxes in a row, a touching b touching c. A body that was moved only in part falls
// apart where its parts no longer touch, but what moved stays one body.
TEST_F(TransformerTest, GluedBoxesMovedApartBecomeBodiesOfTheirOwn)
{
    const struct
    {
        const char* name;
        bool moveA;
        bool moveC;
        // Neighbours overlap by 0.2, so shifting a by 0.1 keeps it in touch with b, and through b
        // with c. In the last row a and c do not touch each other, yet they stay one body because
        // both were moved.
        math::TMat2D<float> step;
        bool aWithB;
        bool aWithC;
    } rows[] = {
        {"a moved a little", true, false, Shift(0.1f, 0), true, true},
        {"a moved away", true, false, Shift(-5, 0), false, false},
        {"a and c moved away", true, true, Shift(0, 5), false, true},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        const auto a = AddBox(Vec2(0, 0));
        const auto b = AddBox(Vec2(0.8f, 0));
        const auto c = AddBox(Vec2(1.6f, 0));
        Glue(*a, *b);
        // Glue has put a and b into one body, so adding c to the body of b joins all three.
        b->GetBody()->AddGeom(c->GetGeom());
        const physics::BodyPtr glued = a->GetBody();
        ASSERT_EQ(glued, c->GetBody()) << row.name;
        const app::GroupPtr group = MakeGroup({a});
        if (row.moveC)
            group->Add(c);
        Move(group, row.step);
        // The body is replaced even when the boxes still touch. Holding the old one in glued rules
        // out a new body at the same address.
        EXPECT_NE(glued, a->GetBody()) << row.name << ": rebuilt";
        EXPECT_EQ(row.aWithB, a->GetBody() == b->GetBody()) << row.name;
        EXPECT_EQ(row.aWithC, a->GetBody() == c->GetBody()) << row.name;
        for (const auto& box : {a, b, c})
            EXPECT_TRUE(m_sim.HasBody(box->GetBody())) << row.name;
    }
}

TEST_F(TransformerTest, AnIdentityStepWritesNoParticleButTransformsEveryEntity)
{
    const auto box = AddBox(Vec2(0, 0));
    const physics::ParticlePtr still = MakeParticle(Vec2(1, 2));
    const physics::ParticlePtr lost = MakeParticle(Vec2(1, 2));
    const app::GroupPtr group = MakeGroup({box});
    for (const physics::ParticlePtr& particle : {still, lost})
    {
        // Writes x = 1 into m_transform first. The later change to m_pos does not reach it, so tx
        // shows whether Apply updated the particle.
        particle->UpdateTransform();
        m_sim.AddParticle(particle);
        group->AddParticle(particle);
    }
    // Positions written behind the transforms' backs: only an update shows them there.
    still->m_pos = Vec2(3, 4);
    lost->m_pos = Vec2(math::NaN(), math::NaN());
    {
        const app::TransformerPtr transformer(new app::Transformer(group, physics::GeomSet()));
        transformer->Apply(math::TMat2D<float>());
        transformer->Apply(math::TMat2D<float>());
    }
    EXPECT_EQ(2, box->steps);
    EXPECT_EQ(1, still->m_transform.tx) << "a particle that did not move is not updated";
    // NaN compares unequal to itself, so a lost particle counts as moved even under an identity
    // step, and its transform is updated.
    EXPECT_TRUE(std::isnan(lost->m_transform.tx)) << "a position that is no number moved";
}

TEST_F(TransformerTest, AMoveWithoutAStepRenumbersTheDepthsAndRebuildsTheBodies)
{
    const auto a = AddBox(Vec2(0, 0));
    const auto b = AddBox(Vec2(3, 0));
    // Depths far from the list positions, so that the renumbering to 0, 1 and so on can be seen.
    a->SetZDepth(40);
    b->SetZDepth(41);
    const physics::BodyPtr before = a->GetBody();
    {
        // Made and released at once, so everything checked below comes from starting and finishing
        // a move, not from Apply.
        const app::TransformerPtr transformer(
            new app::Transformer(MakeGroup({a}), physics::GeomSet()));
    }
    for (size_t i = 0; i < m_scene.m_entityList.size(); ++i)
        EXPECT_EQ(math::real(i), m_scene.m_entityList[i]->GetZDepth()) << i;
    EXPECT_NE(before, a->GetBody());
    EXPECT_TRUE(m_sim.HasBody(a->GetBody()));
    // Its shapes have gone over to the new body, so the old one is empty.
    EXPECT_TRUE(before->GetGeoms().empty()) << "the old body is left for the next flush";
    EXPECT_EQ(0, a->steps);
}

// Random rigid steps keep the group's shape and carry the joint ends it pins to the background.
TEST_F(TransformerTest, RandomRigidStepsKeepTheGroupsShapeAndCarryItsJoints)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> offset(-2, 2);
    std::uniform_real_distribution<float> turn(-1, 1);
    for (int round = 0; round < 5; ++round)
    {
        m_scene.ClearScene();
        const auto a = AddBox(Vec2(0, 0));
        const auto b = AddBox(Vec2(3, 1));
        const auto c = AddBox(Vec2(-2, 2));
        // The point lies on box a only, so the hinge joins a to the background and has one end
        // that must be carried by the record.
        const Vec2 pin(0.2f, -0.3f);
        const auto hinge = AddJoint<app::HingeEntity>(pin, pin);
        const physics::ParticlePtr particle = MakeParticle(Vec2(1, -1));
        m_sim.AddParticle(particle);
        const app::GroupPtr group = MakeGroup({a, b, c});
        group->AddParticle(particle);
        const Vec2 start[] = {PositionOf(*a), PositionOf(*b), PositionOf(*c), particle->m_pos};
        math::TMat2D<float> total;
        {
            const app::TransformerPtr transformer(new app::Transformer(group, physics::GeomSet()));
            for (int i = 0; i < 20; ++i)
            {
                const float angle = turn(random);
                const math::TMat2D<float> step(std::cos(angle), std::sin(angle), offset(random),
                                               offset(random));
                transformer->Apply(step);
                // The newest step goes on the left because it acts last. The total then maps a
                // starting point straight to where the separate steps should have brought it.
                total = step * total;
            }
            for (const app::Transformer::JointRecord& record : transformer->GetJoints())
                for (const Vec2& point : record.worldPos)
                    ExpectNear(math::TransformPoint(total, pin), point, "record", 1e-3f);
        }
        const Vec2 now[] = {PositionOf(*a), PositionOf(*b), PositionOf(*c), particle->m_pos};
        const std::string name = "round " + std::to_string(round);
        for (int i = 0; i < 4; ++i)
        {
            // The tolerance is ten times the default because rounding errors add up over 20 steps
            // in float.
            ExpectNear(math::TransformPoint(total, start[i]), now[i], name, 1e-3f);
            // Rigid steps keep distances, so this checks the group's shape without relying on the
            // total.
            for (int j = i + 1; j < 4; ++j)
                EXPECT_NEAR((start[i] - start[j]).Length(), (now[i] - now[j]).Length(), 1e-3f)
                    << name;
        }
        for (int end = 0; end < 2; ++end)
            ExpectNear(math::TransformPoint(total, pin), hinge->m_hinge->GetWorldAnchor(end), name,
                       1e-3f);
    }
}

// A failing entity is reported; the others still end their move and nothing stays held.
TEST_F(TransformerTest, AFailureWhileFinishingLeavesNothingHeld)
{
    const auto failing = AddBox(Vec2(0, 0));
    const auto other = AddBox(Vec2(3, 0));
    // The throw comes while the Transformer is being released. Move returns normally only if the
    // exception is caught there, since one that left a destructor would normally end the program.
    failing->failEnd = true;
    const physics::ParticlePtr particle = MakeParticle(Vec2(1, -1));
    m_sim.AddParticle(particle);
    const app::GroupPtr group = MakeGroup({failing, other});
    group->AddParticle(particle);
    // The bodies from before the move, kept because finishing replaces them. Both these and the
    // new ones must end up not static.
    const physics::BodyPtr held[] = {failing->GetBody(), other->GetBody()};
    Move(group, Shift(1, 0));
    for (const physics::BodyPtr& body : held)
        EXPECT_FALSE(body->m_static);
    for (const auto& box : {failing, other})
    {
        EXPECT_FALSE(box->GetBody()->m_static);
        EXPECT_FALSE(box->IsTransforming());
        EXPECT_TRUE(m_sim.HasBody(box->GetBody()));
    }
    EXPECT_FALSE(particle->m_static);
    const util::StringList texts = m_log.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const util::String& text)
                            { return text.find("end refused") != util::String::npos; }));
}

} // namespace
