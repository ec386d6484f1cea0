/*
 * Checks that a captured scene can be brought back after edits, with the same entity objects
 * rather than copies. The usual path is to add entities to the fixture's scene, construct an
 * app::Snapshot, which captures at that moment, change the scene, call Restore and look at what
 * came back. The random test compares whole worlds and whole snapshots as text, while the others
 * look at one concern such as bodies, chains, water, settings or failures. Scene, simulation, file
 * information and the reader's tables are shared state that the tests change directly, so the
 * order of capture, edit and restore decides what a check proves.
 */
#include "FailingEntity.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "WorldDescription.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/scene/Chain.h"
#include "app/undo/BodyInfo.h"
#include "app/undo/EntChainInfo.h"
#include "app/undo/HookInfo.h"
#include "app/undo/JointInfo.h"
#include "app/undo/PenInfo.h"
#include "app/undo/Snapshot.h"
#include "physics/body/Body.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"
#include "physics/constraint/Hinge.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace
{

using apptest::AddJoint;
using math::Vec2;

// A hinge that counts as alive without its ends, as a joint can while it is being edited.
class LooseHinge : public app::HingeEntity
{
public:
    LooseHinge() : HingeEntity(0.2f) {}
    // An entity that reports itself dead is left behind by a restore, so this answer is what lets
    // a hinge with empty ends be captured and come back.
    bool IsAlive() const override { return true; }
};

// The same for a pen that hangs on nothing.
class LooseTracer : public app::TracerEntity
{
public:
    LooseTracer() : TracerEntity(0.2f) {}
    bool IsAlive() const override { return true; }
};

// Records are compared through the code they print, because two snapshots of one world hold
// separate record objects whose addresses differ.
util::String RecordText(const script::ReflectedSerializer& record)
{
    return record.ToCodeBlock()->ToCode();
}

// With the objects that the snapshot's code names published.
class SnapshotTest : public apptest::SceneTest
{
protected:
    // Binds to the shared instance, so a value that a test sets through m_info is the one the
    // capture reads and the restore writes.
    SnapshotTest() : m_info(*app::FileInfo::GetInstance()) {}
    ~SnapshotTest() override
    {
        // AHingeComesBackWorking ends with the simulation still running, and an assertion can
        // leave a test early. This body runs before the fixture's members and base are destroyed,
        // so the stop comes first.
        m_sim.m_running = false;
        // The reader's tables hold the restored entities until the next reading.
        app::Serializer::GetInstance()->BeginReading();
    }

    template <class Hook>
    util::SharedPtr<Hook> AddHook(Hook* made, const physics::GeomPtr& geom, Vec2 local)
    {
        // Callers pass a bare new, and this pointer takes ownership before anything else can fail.
        // The hook gets its shape before it enters the scene, and the concrete type is returned so
        // that tests can reach members such as m_trail.
        const util::SharedPtr<Hook> hook(made);
        hook->SetGeom(geom, local);
        m_scene.AddEntity(hook);
        return hook;
    }
    static void FillTrail(app::TracerEntity& tracer, size_t count, std::mt19937& random)
    {
        // Points are appended to whatever trail is there, with times that rise by 0.01 from zero:
        // a count of 5 gives 0, 0.01, 0.02, 0.03 and 0.04. The positions are random within 5 of
        // the origin on both axes, so a trail restored from the wrong tracer would differ.
        std::uniform_real_distribution<float> any(-5, 5);
        for (size_t i = 0; i < count; ++i)
            tracer.m_trail.push_back(
                {double(i) * 0.01, Vec2(any(random), any(random)), Vec2(0, 1)});
    }
    static physics::GeomPtr GeomOf(const app::EntityPtr& entity)
    {
        // The cast is to a reference, so an entity that is not a GeomEntity throws std::bad_cast
        // here instead of handing a null shape on to a joint or hook. The entity pointer itself
        // must not be null.
        return dynamic_cast<app::GeomEntity&>(*entity).GetGeom();
    }
    static physics::BodyPtr BodyOf(const app::EntityPtr& entity)
    {
        return dynamic_cast<app::GeomEntity&>(*entity).GetBody();
    }
    bool Holds(const app::EntityPtr& entity) const { return m_scene.HasEntity(entity); }

    // A scene of every kind of entity: shapes of three kinds, two of them glued and one
    // glued to the world, a hinge, a fixed joint and a spring, tracers with trails and a
    // laser pen, a chain, water, the selection, tracked and gravity groups, a user group, a
    // filter that is not the default, a "my" value and a time.
    void BuildScene(std::mt19937& random)
    {
        // Shapes stand in rows of four, 3 apart, with x shifted by up to 0.3. For i = 5 the
        // remainder is 1 and the quotient 1, so the shape lands near (3, 5); for i = 9 near (3,
        // 8).
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        for (int i = 0; i < 10; ++i)
        {
            const Vec2 at(3.0f * float(i % 4) + jitter(random), 2 + 3.0f * float(i / 4));
            app::EntityPtr shape;
            // The remainder by 3 picks the kind: 0, 3, 6 and 9 are boxes, 1, 4 and 7 circles, 2, 5
            // and 8 polygons. Later code relies on the indices but not on the kinds.
            if (i % 3 == 0)
                shape = MakeBox(at, Vec2(1, 0.5f + 0.1f * float(i)));
            else if (i % 3 == 1)
                shape = MakeCircle(at, 0.4f + jitter(random) * 0.5f);
            else
                shape = app::EntityPtr(new app::PolyEntity(
                    physics::CreateBoxPolygon(at.x - 0.5f, at.y - 0.5f, at.x + 0.5f, at.y + 0.4f)));
            // Red grows from 0 to 0.9 with the index, so the ten shapes start with ten different
            // colours and a swapped colour would show in the description.
            math::Vec4 color(0.1f * float(i), 0.5f, 0.25f, 1);
            shape->SetColor(color);
            m_scene.AddEntity(shape);
            m_shapes.push_back(shape);
        }
        physics::BodyPtr glued = BodyOf(m_shapes[0]);
        // A failed ASSERT returns from BuildScene alone and leaves the scene half built, which is
        // why the calling test looks at HasFailure before it goes on.
        ASSERT_TRUE(MakeGroup({m_shapes[0], m_shapes[1]})->GlueGeoms(glued));
        ASSERT_TRUE(MakeGroup({m_shapes[2]})->GlueToWorld());
        const auto center = [&](int i) { return GeomOf(m_shapes[i])->GetWorldTransform(); };
        const Vec2 c3(center(3).tx, center(3).ty), c4(center(4).tx, center(4).ty);
        // Both ends get the same point, midway between the two shapes, so the hinge starts without
        // a gap to close. Leaving the shift aside, shapes 3 and 4 stand at (9, 2) and (0, 5),
        // which puts the anchor at (4.5, 3.5).
        m_hinge = AddJoint(new app::HingeEntity(0.2f), GeomOf(m_shapes[3]), GeomOf(m_shapes[4]),
                           (c3 + c4) * 0.5f, (c3 + c4) * 0.5f);
        m_fixJoint =
            AddJoint(new app::FixJointEntity(0.2f), GeomOf(m_shapes[5]), GeomOf(m_shapes[6]),
                     Vec2(center(5).tx, center(5).ty), Vec2(center(6).tx, center(6).ty));
        m_spring = AddJoint(new app::SpringEntity(0.2f), GeomOf(m_shapes[7]), GeomOf(m_shapes[8]),
                            Vec2(center(7).tx, center(7).ty), Vec2(center(8).tx, center(8).ty));
        // The order matters to Mutate and to the chain: m_tracers[0] sits on shape 9 and
        // m_tracers[1] on shape 4.
        for (int i : {9, 4})
        {
            m_tracers.push_back(
                AddHook(new app::TracerEntity(0.2f), GeomOf(m_shapes[i]), Vec2(0.1f, 0.1f)));
            // Gives 5 to 44 points. The lower bound keeps Mutate within range when it erases the
            // first three points of the second tracer.
            FillTrail(*m_tracers.back(), 5 + random() % 40, random);
        }
        m_laser = AddHook(new app::LaserPenEntity(0.2f), GeomOf(m_shapes[8]), Vec2(0, 0.2f));
        const app::ChainPtr chain(new app::Chain);
        chain->AddEntity(0, m_shapes[6]);
        chain->AddEntity(1, m_shapes[7]);
        chain->AddEntity(2, m_tracers[0]);
        std::uniform_real_distribution<float> any(-3, 3);
        // The limit is never below 20 nor above 49, so there is water for the selection to take
        // its first particle from further down. The particles start at heights between 9 and 15.
        for (int i = 0; i < 20 + int(random() % 30); ++i)
            m_sim.AddParticle(physics::ParticlePtr(new physics::Particle(
                Vec2(any(random), 12 + any(random)), Vec2(any(random), any(random)))));
        // Puts about half of the entities into the selection, by a draw for each one, so the seeds
        // cover different mixes of selected and unselected kinds.
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (random() % 2)
                m_scene.m_selection->m_entities.insert(entity);
        m_scene.m_selection->m_particles.insert(m_sim.GetParticles().front());
        m_scene.GetCamera().SetTrackedGroup(MakeGroup({m_shapes[random() % 10]}));
        m_scene.SetGravityGroup(MakeGroup({m_shapes[9]}));
        const app::GroupPtr mine = MakeGroup({m_shapes[3], m_hinge}, "mine");
        // The mark is what gets a named group into the snapshot's code;
        // TheCodeHoldsTheNamedGroupsThenTheSettings shows that a group without it is left out.
        mine->m_isUserGroup = true;
        m_scene.AddGroup(mine);
        // The remainder runs from 0 to 119, so the mask lies between 1 and 120 and can never equal
        // the 127 that Mutate sets. The edit is therefore a real change with every seed.
        m_scene.m_filter.mask = 1 + int(random() % 120);
        m_scene.m_filter.rest = random() % 2 == 0;
        SetMy("x", any(random));
        // Starts the clock between 7 and 13, away from zero, so that a restore which merely reset
        // the time would not match the captured text.
        m_sim.m_time = 10 + any(random);
    }

    void SetMy(const util::String& name, float value)
    {
        // An existing variable is removed first, so the call replaces a value as well as adding
        // one. Mutate uses both: "x" is there from BuildScene and is overwritten, "y" is new and
        // has to vanish on restore.
        if (m_scene.m_userObject->HasVariable(name))
            m_scene.m_userObject->RemoveVariable(name);
        m_scene.m_userObject->AddVariable(
            script::VariablePtr(new script::Variable(name, script::ToObject(value), false)));
    }

    // Edits of every kind, the ones an undo must take back.
    void Mutate(std::mt19937& random)
    {
        // Needs a scene from BuildScene, since it works by index on m_shapes and m_tracers.
        std::uniform_real_distribution<float> any(-2, 2);
        app::GroupPtr moved = MakeGroup({m_shapes[random() % 10]});
        m_scene.TransformGroup(moved, math::TMat2D<float>(1, 0, any(random), any(random)), true);
        // The fixture's pointers keep the removed shape, hinge and laser pen alive outside the
        // scene, so the restore can be held to bringing back these very objects.
        m_scene.RemoveEntity(m_shapes[3]);
        m_scene.RemoveEntity(m_hinge);
        m_scene.RemoveEntity(m_laser);
        AddedBox(Vec2(-6, 3));
        // Welds two shapes that were not welded at capture, so the undo has to take a joint out
        // and part their bodies as well as put deleted joints back.
        AddJoint(new app::FixJointEntity(0.2f), GeomOf(m_shapes[8]), GeomOf(m_shapes[9]),
                 Vec2(GeomOf(m_shapes[8])->GetWorldTransform().tx, 8),
                 Vec2(GeomOf(m_shapes[9])->GetWorldTransform().tx, 8));
        m_tracers[0]->BreakTrail();
        // Drops the three oldest points, while the other tracer's trail is broken instead. A trail
        // thus has to be given back both lost points and its unbroken state.
        m_tracers[1]->m_trail.erase(m_tracers[1]->m_trail.begin(),
                                    m_tracers[1]->m_trail.begin() + 3);
        math::Vec4 color(1, 0, 0, 1);
        m_shapes[random() % 10]->SetColor(color);
        m_tracers[1]->m_size = 0.7f;
        // The value is far outside the range of -3 to 3 that BuildScene draws from, so it cannot
        // match the captured one by chance.
        SetMy("x", 1000);
        SetMy("y", 2);
        m_scene.m_filter.mask = 127;
        m_scene.m_filter.rest = true;
        m_scene.m_selection->m_entities.clear();
        m_scene.SetGravityGroup(app::GroupPtr());
        m_sim.m_running = true;
        // A few steps let the bodies and the water move by themselves, so the restore also has to
        // undo positions and speeds that no edit set directly.
        for (int i = 0; i < 3; ++i)
            m_sim.SingleStep();
        m_sim.m_running = false;
        m_sim.m_time += 5;
    }

    // Entities are named by identity, so an equal copy standing in for a captured entity counts as
    // a difference.
    static util::String Describe()
    {
        return apptest::DescribeWorld(apptest::EntityNames::BY_IDENTITY);
    }

    // The snapshot's own contents, as text: the same objects, equal records and code.
    static util::String DescribeSnapshot(const app::Snapshot& snapshot)
    {
        // Entities appear by address and states by address and record text, both in the snapshot's
        // order, so two snapshots match when they hold the same objects in the same order. Restore
        // helpers are compared by their dynamic type and order, not by their contents.
        std::ostringstream out;
        for (const app::EntityPtr& entity : snapshot.GetEntities())
            out << "entity " << entity.Get() << "\n";
        for (const app::Snapshot::EntityState& state : snapshot.GetEntityStates())
            out << state.first.Get() << " " << RecordText(*state.second) << "\n";
        for (const app::Snapshot::RestoreHelperPtr& helper : snapshot.GetRestoreHelpers())
            out << typeid(*helper).name() << "\n";
        std::vector<util::String> statements;
        // The ids inside a statement are put in order before the statements are sorted. The other
        // way round, two equal groups with differently ordered members could sort to different
        // places and make equal snapshots look unequal.
        for (const script::ExpressionPtr& statement : snapshot.GetCode()->GetStatements())
            statements.push_back(WithSortedIDs(statement->ToCode()));
        std::sort(statements.begin(), statements.end());
        for (const util::String& statement : statements)
            out << statement << "\n";
        return out.str();
    }

    // The order of the groups and of their members carries no meaning.
    static util::String WithSortedIDs(const util::String& statement)
    {
        // A statement without an id list is returned as it is. In one that has a list, the first
        // is rewritten and the text around it kept.
        const size_t open = statement.find("entityIDs = [");
        if (open == util::String::npos)
            return statement;
        // The searched text is 13 characters long, so first points just behind the bracket. A list
        // "12, 3, 7" is cut at the commas, read as numbers, sorted and written back as "3 7 12 "
        // with spaces for commas. The result is for comparison and is no longer valid code. An
        // empty list stays empty.
        const size_t first = open + 13, last = statement.find(']', first);
        std::istringstream in(statement.substr(first, last - first));
        std::vector<int> ids;
        for (util::String id; std::getline(in, id, ',');)
            ids.push_back(std::stoi(id));
        // Sorts numbers rather than text, which puts 3 before 12.
        std::sort(ids.begin(), ids.end());
        std::ostringstream sorted;
        for (int id : ids)
            sorted << id << " ";
        return statement.substr(0, first) + sorted.str() + statement.substr(last);
    }

    // The kinds of the records after the bodies' records.
    static std::vector<util::String> LinkRecordKinds(const app::Snapshot& snapshot)
    {
        // A record that matches none of the four casts, such as a body's, adds nothing, so the
        // result lists the link records alone, in the order the snapshot holds them.
        std::vector<util::String> kinds;
        for (const app::Snapshot::RestoreHelperPtr& helper : snapshot.GetRestoreHelpers())
        {
            const app::Snapshot::RestoreHelper* record = helper.Get();
            if (dynamic_cast<const app::JointInfo*>(record))
                kinds.push_back("joint");
            else if (dynamic_cast<const app::HookInfo*>(record))
                kinds.push_back("hook");
            else if (dynamic_cast<const app::PenInfo*>(record))
                kinds.push_back("trail");
            else if (dynamic_cast<const app::EntChainInfo*>(record))
                kinds.push_back("chain");
        }
        return kinds;
    }

    apptest::PublishedSceneObjects m_published;
    // Refers to the shared object and does not own it.
    app::FileInfo& m_info;
    // Kept in order of creation, because BuildScene and Mutate address the shapes by index. These
    // pointers, like those of the joints and pens below, also keep an entity alive once it has
    // left the scene.
    std::vector<app::EntityPtr> m_shapes;
    util::SharedPtr<app::HingeEntity> m_hinge;
    util::SharedPtr<app::FixJointEntity> m_fixJoint;
    util::SharedPtr<app::SpringEntity> m_spring;
    // Holds the concrete type, since the tests change m_trail and m_size directly.
    std::vector<util::SharedPtr<app::TracerEntity>> m_tracers;
    util::SharedPtr<app::LaserPenEntity> m_laser;
};

// Whatever was edited after the capture, the restore brings back the captured world with
// the same objects, and restoring or capturing again changes nothing.
TEST_F(SnapshotTest, RestoreBringsBackTheCapturedWorldOfRandomScenes)
{
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // BuildScene appends to both lists, so without clearing them index 0 would still mean a
        // shape of the previous seed's scene.
        m_shapes.clear();
        m_tracers.clear();
        m_scene.ClearScene();
        BuildScene(random);
        // Stops here if an assertion inside BuildScene failed, since that left only the helper and
        // not this test.
        ASSERT_FALSE(HasFailure());
        const util::String captured = Describe();
        const app::SnapshotPtr snapshot(new app::Snapshot);
        EXPECT_EQ(captured, Describe()) << "capturing changed the world";
        Mutate(random);
        // Guards the test itself: if the edits left the description unchanged, the comparison
        // after the restore would prove nothing.
        ASSERT_NE(captured, Describe());

        snapshot->Restore();
        EXPECT_EQ(captured, Describe());
        // Captures the restored world and compares the two snapshots, which also covers what a
        // snapshot stores but the world's description might not show.
        const app::SnapshotPtr again(new app::Snapshot);
        EXPECT_EQ(DescribeSnapshot(*snapshot), DescribeSnapshot(*again));
        snapshot->Restore();
        EXPECT_EQ(captured, Describe()) << "restored twice";
    }
}

// Restoring creates no entity anew: deleted ones come back as themselves, later ones go,
// dead ones are left behind, and the scene reader's tables name the restored ones.
TEST_F(SnapshotTest, TheSameEntitiesComeBack)
{
    const auto kept = AddedBox(Vec2(0, 2));
    const auto deleted = AddedBox(Vec2(3, 2));
    const apptest::FailingEntityPtr dead = apptest::MakeFailing();
    // Marked dead before it enters the scene, so the capture meets a dead entity in the list
    // between live ones and the default planes.
    dead->alive = false;
    m_scene.AddEntity(dead);
    const app::SnapshotPtr snapshot(new app::Snapshot);
    m_scene.RemoveEntity(deleted);
    const auto later = AddedBox(Vec2(6, 2));

    snapshot->Restore();
    std::vector<app::Entity*> restored;
    for (const app::EntityPtr& entity : m_scene.m_entityList)
        if (!app::IsDefaultPlane(entity))
            restored.push_back(entity.Get());
    // Compares addresses and order: the deleted box returns as the same object, behind the one
    // that was never removed. Default planes are skipped above, as they are not what is tested.
    EXPECT_EQ((std::vector<app::Entity*>{kept.Get(), deleted.Get()}), restored);
    EXPECT_FALSE(Holds(later));
    EXPECT_FALSE(Holds(dead));
    const app::Serializer& reader = *app::Serializer::GetInstance();
    EXPECT_EQ(deleted.Get(), reader.m_entitiesByID.find(deleted->GetEntityID())->second.Get());
    EXPECT_EQ(deleted->GetGeom(), reader.m_geomsByID.find(deleted->GetGeom()->GetGeomID())->second);
}

TEST_F(SnapshotTest, AnEmptySceneComesBackWithoutTheDefaultPlanes)
{
    // This takes the default planes away too, so the list is truly empty at capture, and a restore
    // that added planes of its own accord would fail the last check.
    m_scene.RemoveAllEntities();
    const app::SnapshotPtr snapshot(new app::Snapshot);
    // The world body's record alone.
    EXPECT_EQ(1u, snapshot->GetRestoreHelpers().size());
    AddedBox(Vec2(0, 0));
    snapshot->Restore();
    EXPECT_TRUE(m_scene.m_entityList.empty());
}

// Shapes glued at capture share one body again, those glued to the background the world
// body, however the bodies were taken apart and put together since.
TEST_F(SnapshotTest, GluedShapesShareTheirBodiesAgain)
{
    const auto a = AddedBox(Vec2(0, 2));
    const auto b = AddedBox(Vec2(0.9f, 2));
    const auto c = AddedBox(Vec2(5, 2));
    const auto d = AddedBox(Vec2(8, 2));
    physics::BodyPtr body = a->GetBody();
    ASSERT_TRUE(MakeGroup({a, b})->GlueGeoms(body));
    ASSERT_TRUE(MakeGroup({c})->GlueToWorld());
    const app::SnapshotPtr snapshot(new app::Snapshot);
    m_scene.RemoveEntity(b);
    physics::BodyPtr other = d->GetBody();
    // Moves a out of the captured body into that of d. With b and c removed as well, none of the
    // three glued shapes is where the capture found it.
    ASSERT_TRUE(MakeGroup({a, d})->GlueGeoms(other));
    m_scene.RemoveEntity(c);

    snapshot->Restore();
    // Compares pointers, so the captured body object itself has to return, not just one that a and
    // b have in common.
    EXPECT_EQ(body, a->GetBody());
    EXPECT_EQ(body, b->GetBody());
    EXPECT_NE(body, d->GetBody());
    EXPECT_EQ(m_sim.GetWorldBody(), c->GetBody());
    for (const auto& box : {a, b, c, d})
        EXPECT_TRUE(m_sim.HasSolidBody(box->GetBody())) << box->GetEntityID();
}

// Water comes back as new particles in no group; the role groups come back from their
// entities, and a camera that tracked nothing tracks nothing again.
TEST_F(SnapshotTest, WaterAndRoleGroupsComeBack)
{
    const auto a = AddedBox(Vec2(0, 2));
    const auto b = AddedBox(Vec2(3, 2));
    const physics::ParticlePtr drop(new physics::Particle(Vec2(1, 5), Vec2(0.5f, -1)));
    m_sim.AddParticle(drop);
    m_scene.m_selection->m_entities.insert(a);
    m_scene.m_selection->m_particles.insert(drop);
    m_scene.SetGravityGroup(MakeGroup({b}));
    const app::SnapshotPtr snapshot(new app::Snapshot);
    // Nothing was tracked at capture, so the restore has to clear this group, while it has to
    // bring back the gravity group that the next line removes.
    m_scene.GetCamera().SetTrackedGroup(MakeGroup({a}));
    m_scene.SetGravityGroup(app::GroupPtr());
    m_sim.ClearParticles();

    snapshot->Restore();
    ASSERT_EQ(1u, m_sim.GetParticles().size());
    const physics::ParticlePtr& back = m_sim.GetParticles()[0];
    // The test still holds the old drop, so its address cannot have been reused and the difference
    // in pointers proves a new particle.
    EXPECT_NE(drop, back);
    EXPECT_EQ(Vec2(1, 5), back->m_pos);
    EXPECT_EQ(Vec2(0.5f, -1), back->m_vel);
    EXPECT_EQ(std::set<app::Entity*>{a.Get()}, SetOf(m_scene.m_selection->m_entities));
    // The selection held the old drop at capture. Its entity returns, but the particle that
    // replaced the drop is not selected.
    EXPECT_TRUE(m_scene.m_selection->m_particles.empty());
    EXPECT_FALSE(m_scene.GetCamera().GetTrackedGroup());
    ASSERT_TRUE(m_scene.GetGravityGroup());
    EXPECT_EQ(std::set<app::Entity*>{b.Get()}, SetOf(m_scene.GetGravityGroup()->m_entities));
}

TEST_F(SnapshotTest, TheViewTimeFilterAndFileInformationComeBack)
{
    m_scene.GetCamera().SetPan(Vec2(3, -4));
    // The snapshot keeps the view, which reaches the pan in a frame.
    testsupport::CameraView::Settle();
    m_scene.m_filter.mask = 5;
    m_scene.m_filter.rest = false;
    m_sim.m_time = 42.5;
    m_info.m_title->Set(util::String("Bridge"));
    m_info.m_author->Set(util::String("Ann"));
    m_info.m_version->Set(3);
    const app::SnapshotPtr snapshot(new app::Snapshot);
    EXPECT_EQ(4, m_info.m_version->Get()) << "version 3 is brought up to 4 by the capture";
    m_scene.GetCamera().SetPan(Vec2(0, 0));
    // Puts the old number back after the capture raised it, so the 4 checked at the end has to
    // come from the restore.
    m_info.m_version->Set(3);

    snapshot->Restore();
    // Compared with a tolerance because the pan has been through the view and back, unlike the
    // mask and the time, which are expected to return exactly.
    EXPECT_NEAR(3, m_scene.GetCamera().GetPan().x, 1e-5f);
    EXPECT_NEAR(-4, m_scene.GetCamera().GetPan().y, 1e-5f);
    EXPECT_EQ(5, m_scene.m_filter.mask);
    EXPECT_FALSE(m_scene.m_filter.rest);
    EXPECT_EQ(42.5, m_sim.m_time);
    // The title and author were set through the file information and are read here through the
    // scene.
    EXPECT_EQ("Bridge", m_scene.m_title->Get());
    EXPECT_EQ("Ann", m_scene.m_author->Get());
    EXPECT_EQ(4, m_info.m_version->Get());
}

// The code names the user's groups and the role groups, and ends with the settings.
TEST_F(SnapshotTest, TheCodeHoldsTheNamedGroupsThenTheSettings)
{
    const auto a = AddedBox(Vec2(0, 2));
    const app::GroupPtr mine = MakeGroup({a}, "mine");
    mine->m_isUserGroup = true;
    m_scene.AddGroup(mine);
    // Differs from "mine" in its mark alone, so its absence from the two expected groups is due to
    // the mark.
    const app::GroupPtr scratch = MakeGroup({a}, "scratch");
    scratch->m_isUserGroup = false;
    m_scene.AddGroup(scratch);
    m_scene.m_selection->m_entities.insert(a);
    const app::SnapshotPtr snapshot(new app::Snapshot);

    std::vector<util::String> groups;
    util::String last;
    for (const script::ExpressionPtr& statement : snapshot->GetCode()->GetStatements())
    {
        // Overwritten on each pass, so after the loop it holds the final statement, which should
        // be the one with the settings.
        last = statement->ToCode();
        if (last.find("Scene.addGroup") == 0)
            groups.push_back(last);
    }
    ASSERT_EQ(2u, groups.size());
    // The order of groups in the code is not fixed, so the one that contains "mine" is moved to
    // the front: true > false holds when x has the name and y lacks it. That lets the checks below
    // use indices 0 and 1.
    std::sort(groups.begin(), groups.end(),
              [](const util::String& x, const util::String& y)
              {
                  return (x.find("\"mine\"") != util::String::npos) >
                         (y.find("\"mine\"") != util::String::npos);
              });
    EXPECT_NE(util::String::npos, groups[0].find("\"mine\"")) << groups[0];
    EXPECT_NE(util::String::npos, groups[1].find("\"selected\"")) << groups[1];
    EXPECT_NE(util::String::npos, last.find("Background ->")) << last;
}

// One value of "my" without a text form is left out of the code; the others come back.
TEST_F(SnapshotTest, AnUnprintableUserValueStillCapturesAndRestores)
{
    SetMy("count", 3);
    // Takes the value of a command that the scene already knows, as an example of something that
    // cannot be written as code.
    m_scene.m_userObject->AddVariable(script::VariablePtr(
        new script::Variable("command", m_scene.FindVariable("SaveAs")->GetValue(), false)));
    testsupport::LogCapture log;
    const app::SnapshotPtr snapshot(new app::Snapshot);
    EXPECT_TRUE(log.Contains("Scene.my.command has no text form and is not saved"));
    snapshot->Restore();
    const script::VariablePtr count = m_scene.m_userObject->FindVariable("count");
    ASSERT_TRUE(count);
    EXPECT_EQ(3, script::ObjectToValue<float>(count->GetValue()));
    // The variable was still there just before the restore, so its absence shows that the restore
    // replaces the user's values rather than adding to them.
    EXPECT_FALSE(m_scene.m_userObject->HasVariable("command"));
}

// Undoing the deletion of a hinge gives it back its boxes and a physics hinge that holds
// the hanging box at the anchor again.
TEST_F(SnapshotTest, AHingeComesBackWorking)
{
    const auto top = AddedBox(Vec2(0, 5));
    // With the upper box fixed to the world, the anchor cannot move, and any drift measured later
    // belongs to the hanging box.
    ASSERT_TRUE(MakeGroup({top})->GlueToWorld());
    const auto hanging = AddedBox(Vec2(0, 3));
    const Vec2 anchor(0, 4);
    const auto hinge =
        AddJoint(new app::HingeEntity(0.2f), top->GetGeom(), hanging->GetGeom(), anchor, anchor);
    const app::SnapshotPtr snapshot(new app::Snapshot);
    m_scene.RemoveEntity(hinge);
    // Taking the hinge entity out also takes its physics constraint out, so the check after the
    // restore cannot pass on a leftover.
    ASSERT_FALSE(m_sim.HasConstraint(hinge->m_hinge));

    snapshot->Restore();
    EXPECT_EQ(top->GetGeom(), hinge->m_geoms[0]);
    EXPECT_EQ(hanging->GetGeom(), hinge->m_geoms[1]);
    ASSERT_TRUE(m_sim.HasConstraint(hinge->m_hinge));
    // The box hangs straight below the anchor and would stay at rest, so it gets a push sideways
    // to load the hinge.
    hanging->GetBody()->m_vel = Vec2(1, 0);
    m_sim.m_running = true;
    for (int i = 0; i < 50; ++i)
        m_sim.SingleStep();
    // Carries the hinge's stored point on the hanging box into the world. If the hinge holds, that
    // point stays within 0.05 of (0, 4) however the box has turned.
    const Vec2 pin =
        math::TransformPoint(hanging->GetGeom()->GetWorldTransform(), hinge->m_localPos[1]);
    EXPECT_LT((pin - anchor).Length(), 0.05f);
    const physics::Transform& moved = hanging->GetGeom()->GetWorldTransform();
    // Without this a box that never moved would pass the check on the anchor too.
    EXPECT_GT((Vec2(moved.tx, moved.ty) - Vec2(0, 3)).Length(), 0.1f) << "the box swung";
}

// A weld is undone by the snapshot before it and redone by the one after it.
TEST_F(SnapshotTest, UndoingAWeldSplitsTheBodyAndRedoingMergesIt)
{
    const auto a = AddedBox(Vec2(0, 2));
    const auto b = AddedBox(Vec2(0.9f, 2));
    const app::SnapshotPtr before(new app::Snapshot);
    // Adding the weld merges the two bodies at once, which the assertion below confirms before the
    // second capture.
    const auto weld = AddJoint(new app::FixJointEntity(0.2f), a->GetGeom(), b->GetGeom(),
                               Vec2(0, 2), Vec2(0.9f, 2));
    ASSERT_EQ(a->GetBody(), b->GetBody());
    const app::SnapshotPtr after(new app::Snapshot);

    before->Restore();
    EXPECT_NE(a->GetBody(), b->GetBody());
    EXPECT_FALSE(Holds(weld));
    after->Restore();
    EXPECT_EQ(a->GetBody(), b->GetBody());
    EXPECT_TRUE(Holds(weld));
    // Uses the first snapshot again after another one has been restored, so a restore must not use
    // up or alter what the snapshot holds.
    before->Restore();
    EXPECT_NE(a->GetBody(), b->GetBody());
    // Looks at the body's own list as well: the shape of b must have left it, not just point to a
    // different body.
    EXPECT_EQ(1u, a->GetBody()->GetGeoms().size());
}

// A link gets its place back in its own chain, also where another took the place or the
// link joined another chain since.
TEST_F(SnapshotTest, ChainLinksGetTheirPlacesBack)
{
    const auto a = AddedBox(Vec2(0, 2));
    const auto b = AddedBox(Vec2(2, 2));
    const auto c = AddedBox(Vec2(4, 2));
    const app::ChainPtr chain(new app::Chain);
    chain->AddEntity(0, a);
    chain->AddEntity(1, b);
    chain->AddEntity(2, c);
    const app::SnapshotPtr snapshot(new app::Snapshot);
    m_scene.RemoveEntity(b);
    m_scene.RemoveEntity(c);
    const auto newcomer = AddedBox(Vec2(6, 2));
    // By now place 2 belongs to the newcomer, and b is first in another chain. The restore has to
    // return c to 2 and b to 1 in the first chain, and b has to name that chain as its own again.
    chain->AddEntity(2, newcomer);
    const app::ChainPtr other(new app::Chain);
    other->AddEntity(0, b);

    snapshot->Restore();
    EXPECT_EQ(chain, b->m_chain);
    EXPECT_EQ(1, chain->IndexOf(b));
    EXPECT_EQ(2, chain->IndexOf(c));
}

// Each entity's records follow its kind: hook, trail and chain place for a tracer.
TEST_F(SnapshotTest, EachKindGetsItsRecordsInOrder)
{
    using Maker = std::function<app::EntityPtr(const physics::GeomPtr&, const physics::GeomPtr&)>;
    // Every maker is offered two shapes and uses what its kind needs: both for a joint, one for a
    // pen, none for a box.
    struct Row
    {
        const char* name;
        Maker make;
        std::vector<util::String> kinds;
    };
    const std::vector<Row> rows = {
        {"box", [this](auto, auto) { return app::EntityPtr(AddedBox(Vec2(9, 9))); }, {"chain"}},
        {"hinge",
         [this](const physics::GeomPtr& a, const physics::GeomPtr& b) {
             return app::EntityPtr(
                 AddJoint(new app::HingeEntity(0.2f), a, b, Vec2(1, 2), Vec2(1, 2)));
         },
         {"joint", "chain"}},
        {"tracer",
         [this](const physics::GeomPtr& a, auto)
         { return app::EntityPtr(AddHook(new app::TracerEntity(0.2f), a, Vec2(0, 0))); },
         {"hook", "trail", "chain"}},
        {"laser pen",
         [this](const physics::GeomPtr& a, auto)
         { return app::EntityPtr(AddHook(new app::LaserPenEntity(0.2f), a, Vec2(0, 0))); },
         {"hook", "chain"}},
    };
    for (const Row& row : rows)
    {
        m_scene.RemoveAllEntities();
        const auto a = AddedBox(Vec2(0, 2));
        const auto b = AddedBox(Vec2(2, 2));
        const app::EntityPtr entity = row.make(a->GetGeom(), b->GetGeom());
        const app::ChainPtr chain(new app::Chain);
        // The chain holds nothing but the entity under test. The two boxes stay unchained, so the
        // single "chain" expected in a row belongs to that entity.
        chain->AddEntity(0, entity);
        const app::SnapshotPtr snapshot(new app::Snapshot);
        EXPECT_EQ(row.kinds, LinkRecordKinds(*snapshot)) << row.name;
    }
}

// A joint or hook that lacked its shape at capture is warned of; its record restores
// nothing, and the entity comes back with its attributes alone.
TEST_F(SnapshotTest, AnEndWithoutAShapeIsWarnedOfAndRestoresNothing)
{
    struct Row
    {
        const char* name;
        app::EntityPtr entity;
        const char* warning;
    };
    // The rows own the entities, so these outlive the clearing of the scene at the start of each
    // pass.
    const std::vector<Row> rows = {
        {"joint", app::EntityPtr(new LooseHinge), "Bad joint in Snapshot"},
        {"hook", app::EntityPtr(new LooseTracer), "Bad hook in Snapshot"},
    };
    for (const Row& row : rows)
    {
        m_scene.RemoveAllEntities();
        const auto box = AddedBox(Vec2(0, 2));
        m_scene.AddEntity(row.entity);
        testsupport::LogCapture log;
        const app::SnapshotPtr snapshot(new app::Snapshot);
        // The whole list is compared, so the capture must give this one warning and no other.
        EXPECT_EQ(util::StringList{row.warning}, log.Texts({logging::LOG_WARNING})) << row.name;
        // Forgets what the capture logged, so the next check concerns the restore alone.
        log.Clear();
        snapshot->Restore();
        EXPECT_TRUE(log.Texts({logging::LOG_ERROR}).empty()) << row.name;
        EXPECT_TRUE(Holds(row.entity)) << row.name;
        // The cast yields null for the other row's entity, so each row runs the checks that fit
        // its kind.
        if (const auto* hinge = dynamic_cast<const LooseHinge*>(row.entity.Get()))
        {
            EXPECT_FALSE(hinge->m_geoms[0]) << row.name;
            EXPECT_FALSE(hinge->m_hinge) << row.name;
        }
        if (const auto* tracer = dynamic_cast<const LooseTracer*>(row.entity.Get()))
        {
            EXPECT_FALSE(tracer->GetGeom()) << row.name;
        }
    }
}

// A chain record whose chain does not list its entity fails alone: the records after it,
// here a tracer's trail, are still applied.
TEST_F(SnapshotTest, AChainPlaceOfMinusOneFailsAloneAndLaterRecordsRun)
{
    const auto stray = AddedBox(Vec2(0, 2));
    // Sets the link from the entity's side without adding it to the chain, so the chain cannot
    // find the entity. The stray box is added first, which puts its bad record ahead of the
    // tracer's; in the other order the trail would be restored before the failure.
    stray->m_chain = app::ChainPtr(new app::Chain);
    const auto box = AddedBox(Vec2(3, 2));
    const auto tracer = AddHook(new app::TracerEntity(0.2f), box->GetGeom(), Vec2(0, 0));
    std::mt19937 random(3);
    FillTrail(*tracer, 10, random);
    // A copy, because the tracer's own trail is emptied after the capture.
    const app::TracerEntity::Trail trail = tracer->m_trail;
    const app::SnapshotPtr snapshot(new app::Snapshot);
    tracer->m_trail.clear();

    testsupport::LogCapture log;
    snapshot->Restore();
    const util::StringList errors = log.Texts({logging::LOG_ERROR});
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors[0].find("Snapshot::Restore failure in ")) << errors[0];
    // The message names the function in which the failure arose, so the text must contain the
    // signature of Restore.
    EXPECT_NE(util::String::npos, errors[0].find("void app::Snapshot::Restore()")) << errors[0];
    EXPECT_EQ(trail.size(), tracer->m_trail.size());
    EXPECT_TRUE(Holds(stray));
    EXPECT_TRUE(Holds(tracer));
}

// An entity that fails to enter the scene is logged; the entities after it still enter.
TEST_F(SnapshotTest, AnEntityThatFailsToEnterKeepsNoOtherOut)
{
    struct Row
    {
        const char* name;
        // Chooses what the failing entity throws: false for a standard exception, whose text
        // reaches the log, true for some other type, which has no text to show.
        bool foreign;
        const char* error;
    };
    const std::vector<Row> rows = {
        {"a standard error", false, "Snapshot::Restore failure in entity failed\n"},
        {"a value of no exception type", true, "Snapshot::Restore failure.\n"},
    };
    for (const Row& row : rows)
    {
        m_scene.RemoveAllEntities();
        const auto first = AddedBox(Vec2(0, 2));
        const apptest::FailingEntityPtr failing = apptest::MakeFailing();
        failing->foreign = row.foreign;
        m_scene.AddEntity(failing);
        const auto last = AddedBox(Vec2(3, 2));
        const app::SnapshotPtr snapshot(new app::Snapshot);
        // Set after the capture, so the entity enters the scene normally at first and fails when
        // the restore adds it again. It stands between the other two boxes, so the last one shows
        // that the loop went on.
        failing->failure = apptest::FailingEntity::ADD;

        testsupport::LogCapture log;
        snapshot->Restore();
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        ASSERT_EQ(1u, errors.size()) << row.name;
        // Position 0 means the logged text begins with the expected one; whatever follows is left
        // open.
        EXPECT_EQ(0u, errors[0].find(row.error)) << row.name << ": " << errors[0];
        EXPECT_TRUE(Holds(first)) << row.name;
        EXPECT_FALSE(Holds(failing)) << row.name;
        EXPECT_TRUE(Holds(last)) << row.name;
    }
}

TEST_F(SnapshotTest, TheCountFollowsTheLiveSnapshots)
{
    // Counts from the present number rather than from zero, so snapshots held elsewhere do not
    // disturb the test. The inner block releases both pointers at its end, and the count must then
    // be back where it was.
    const size_t before = app::Snapshot::CountLive();
    {
        const app::SnapshotPtr first(new app::Snapshot);
        const app::SnapshotPtr second(new app::Snapshot);
        EXPECT_EQ(before + 2, app::Snapshot::CountLive());
    }
    EXPECT_EQ(before, app::Snapshot::CountLive());
}

} // namespace
