/*
 * Exercises one physics world, the fixture's m_sim, through its C++ interface and through scripts
 * that see it as "Sim". The tests check which values its settings start with, accept and refuse,
 * and how bodies, shapes, joints, constraints, cables and particles join and leave it. Others
 * cover gravity, velocity integration, the statistics text and what Clear leaves behind. The world
 * and the script parser are both reached as single instances, so a test that publishes a name, or
 * uninstalls the world, has to undo that before the next one runs. Expected counts of bodies and
 * shapes include the world's own body and geometry, which are there from the start.
 */
#include "SimulationFixture.h"
#include "physics/body/Constants.h"
#include "physics/body/Plane.h"
#include "physics/body/WorldGeom.h"
#include "physics/body/WorldMembership.h"
#include "physics/body/WorldSettings.h"
#include "physics/collision/BroadPhase.h"
#include "physics/constraint/SpringConstraint.h"
#include "physics/mesh/MeshSettings.h"
#include "physics/water/SPH.h"
#include "script/Parser.h"

#include <cmath>
#include <functional>
#include <utility>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::GeomPtr;
using testsupport::Default;

const float kInf = math::Infinity();

// Adds script access to the world fixture. The world is published to the parser only when a test
// first runs a script, and the destructor withdraws it.
class SimulationTest : public testsupport::WorldTest
{
protected:
    ~SimulationTest() override
    {
        // The parser's root scope is reached through a singleton and outlives the test, so a "Sim"
        // left there would refer to a world that is gone. This destructor body runs before the
        // base class is torn down, while the inherited m_sim still exists.
        const script::ReflectedPtr& root = Parser().GetRootScope();
        // Tests that never call Run have published nothing, hence the check before removing.
        if (root->HasVariable("Sim"))
            root->RemoveVariable("Sim");
    }

    static script::Parser& Parser() { return *script::Parser::GetInstance(); }

    // Runs the code and returns its result as text, so expectations compare strings: a count of
    // one reads "1" and infinity reads "+inf".
    util::String Run(const util::String& code)
    {
        // A test may call Run many times, but the world is published only if the name is not there
        // yet.
        if (!Parser().GetRootScope()->HasVariable("Sim"))
            script::Reflected::Publish(script::ReflectedPtr(&m_sim));
        return Parser().ExecuteToString(code);
    }
};

TEST_F(SimulationTest, EverySettingStartsAtItsDefault)
{
    using util::String;
    // One row for each setting, with the name scripts use and the starting value. A new setting
    // needs a row here, and it also raises the total number of variables checked at the end.
    const testsupport::SettingRow rows[] = {
        {"running", Default(true)},
        {"timeFactor", Default(1.0f)},
        {"timeDelta", Default(0.01f)},
        {"gravityStrength", Default(9.8f)},
        {"gravityAngleOffset", Default(0.0f)},
        {"gravitySwitch", Default(true)},
        {"airSwitch", Default(true)},
        {"airFrictionMultiplier", Default(1.0f)},
        {"airFrictionLinear", Default(0.01f)},
        {"airFrictionQuadratic", Default(0.0f)},
        {"rotFrictionLinear", Default(0.00314f)},
        {"airDensity", Default(0.01f)},
        {"springForce", Default(1000.0f)},
        {"defaultBodyDensity", Default(2.0f)},
        {"defaultBodyFriction", Default(0.5f)},
        {"defaultBodyRestitution", Default(0.5f)},
        {"bruteColliderCutoff", Default(0)},
        {"solver", Default(String("gs"))},
        {"targetPenetration", Default(0.001f)},
        {"solveIter", Default(30)},
        {"solveStiffIter", Default(0)},
        {"solverSORPre", Default(1.0f)},
        {"solverSORMiddle", Default(1.0f)},
        {"solverSORPost", Default(1.0f)},
        {"solveConstant", Default(1e8f)},
        {"solveDcontacts", Default(5.0f)},
        {"solveDconstraints", Default(5.0f)},
        {"solveDCables", Default(5.0f)},
        {"solveConstCables", Default(1e8f)},
        {"solvePenetrationDamping", Default(false)},
        {"solveDistFactor", Default(1.0f)},
        {"solveVelFactor", Default(1.0f)},
        {"solveAccFactor", Default(1.0f)},
        {"solveRegularizationFactor", Default(1.0f)},
        {"solvePreSortConstraints", Default(false)},
        {"solveRandomizeConstraints", Default(true)},
        {"adHocSolver", Default(false)},
        {"warmStart", Default(true)},
        {"warmStartFactor", Default(0.5f)},
        {"maxPositionCorrection", Default(kInf)},
        {"forceContactCalculations", Default(false)},
        {"polygonMeshSize", Default(math::Vec2i(128, 128))},
        {"cables", Default(true)},
        {"cableLineConstraint", Default(true)},
        {"cableDistanceConstraint", Default(true)},
        {"cableLineInternalize", Default(false)},
        {"cableLineSmartChoice", Default(true)},
        {"cableMaxMassRation", Default(2.0f)},
        {"cableMaxSlack", Default(0.1f)},
        {"cableAdaptiveSlack", Default(false)},
        {"cableSafetyDistance", Default(0)},
        {"cableMaxImpFactor", Default(kInf)},
        {"cableJacobianScale", Default(1.0f)},
    };
    // Comparing the names first catches a setting without a row as well as a row without a
    // setting; the loop below could only notice the second. The 53 rows and the four commands make
    // up the 57 variables expected further down.
    EXPECT_EQ(testsupport::RowNames(rows), testsupport::AttributeNames(m_sim));
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(m_sim.FindVariablePtr(row.name))) << row.name;
    // The settings and the four commands, nothing else.
    EXPECT_EQ(57u, m_sim.GetVariables().size());
    EXPECT_EQ("Sim", m_sim.GetReflectedName());
}

// Shapes, springs, cables and meshes read the settings they need outside the step from records
// that follow every change, script assignments included; put back, the settings leave the
// records as they start, before there is a world.
TEST_F(SimulationTest, TheSettingsRecordsFollowTheSettings)
{
    const physics::WorldSettings& world = physics::g_worldSettings;
    // A freshly constructed record supplies the expected starting values, so the rows need no
    // copies of those numbers.
    const physics::WorldSettings start;
    const math::Vec2i startGrid = physics::MeshSettings().gridSize;
    const struct
    {
        const char* code;
        // A callable rather than a value, because the live record is read three times: before the
        // assignment, after it and after the reset.
        std::function<float()> published;
        float value;
        float initial;
    } rows[] = {
        {"Sim.defaultBodyDensity = 3", [&] { return world.bodyDensity; }, 3, start.bodyDensity},
        {"Sim.defaultBodyFriction = 0.25", [&] { return world.bodyFriction; }, 0.25f,
         start.bodyFriction},
        {"Sim.defaultBodyRestitution = 0.75", [&] { return world.bodyRestitution; }, 0.75f,
         start.bodyRestitution},
        {"Sim.springForce = 50", [&] { return world.springForce; }, 50, start.springForce},
        {"Sim.timeDelta = 0.02", [&] { return world.timeStep; }, 0.02f, start.timeStep},
        {"Sim.cableMaxMassRation = 4", [&] { return world.cableMaxMassRatio; }, 4,
         start.cableMaxMassRatio},
        {"Sim.warmStart = false", [&] { return float(world.warmStart); }, 0,
         float(start.warmStart)},
        {"Sim.warmStartFactor = 0.125", [&] { return world.warmStartFactor; }, 0.125f,
         start.warmStartFactor},
        {"Sim.polygonMeshSize = [64, 32]",
         [] {
             // Packs both grid sizes into one number so that the row fits the float column: 64 and
             // 32 give 64 * 1000 + 32 = 64032.
             return float(physics::g_meshSettings.gridSize.x * 1000 +
                          physics::g_meshSettings.gridSize.y);
         },
         64032, float(startGrid.x * 1000 + startGrid.y)},
    };
    // The rows run one after another without a reset in between, so each initial check also shows
    // that the assignments before it did not spill into this record.
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.initial, row.published()) << row.code;
        Run(row.code);
        EXPECT_EQ(row.value, row.published()) << row.code;
    }
    // Resets through the variables themselves, so the records have to follow a reset just as they
    // follow a script assignment.
    for (script::VariablePtr variable : m_sim.GetVariables())
        variable->ResetToDefault();
    // Needs its own loop after all resets, since it checks the state in which every setting is
    // back at its default together.
    for (const auto& row : rows)
        EXPECT_EQ(row.initial, row.published()) << row.code;
}

// Covers both directions: values set in C++ are read by scripts, and values assigned by scripts
// are read back through the C++ members.
TEST_F(SimulationTest, ScriptsReadTheCountsAndTimeAndSetTheSettings)
{
    // The world body and its geometry are counted, so an otherwise empty world reports one of
    // each, while particles start at zero.
    EXPECT_EQ("1", Run("Sim.bodyCount"));
    EXPECT_EQ("1", Run("Sim.geomCount"));
    EXPECT_EQ("0", Run("Sim.particleCount"));
    EXPECT_EQ("0", Run("Sim.time"));
    // Set directly instead of by stepping, which gives an exact value whose text is known.
    m_sim.m_time = 2.5;
    EXPECT_EQ("2.5", Run("Sim.time"));
    EXPECT_EQ("+inf", Run("Sim.maxPositionCorrection"));
    EXPECT_EQ("+inf", Run("Sim.cableMaxImpFactor"));
    Run("Sim.timeDelta = 0.02");
    EXPECT_EQ(0.02f, m_sim.m_timeDelta.Get());
    // Puts the time step back before the part about "running", which is meant to see a world with
    // default settings.
    m_sim.m_timeDelta->ResetToDefault();
    // The simulation's own callback on "running" does nothing beyond the flag.
    m_log.Clear();
    // Switches off and on again with the log emptied beforehand; both flag changes must go through
    // without a log entry, and the body count must stay at one.
    Run("Sim.running = false");
    EXPECT_FALSE(m_sim.m_running.Get());
    Run("Sim.running = true");
    EXPECT_TRUE(m_sim.m_running.Get());
    EXPECT_TRUE(m_log.Entries().empty());
    EXPECT_EQ(1u, m_sim.GetBodyCount());
}

// The world body takes ID 0 and owns the world geometry, also ID 0, and each refers to the other.
// Its infinite mass and zero inverse inertia mean that no finite force or torque can accelerate
// it.
TEST_F(SimulationTest, TheWorldBodyAndGeometryComeFirstAndASecondWorldIsRefused)
{
    const BodyPtr& world = m_sim.GetWorldBody();
    EXPECT_EQ(0, world->GetBodyID());
    EXPECT_EQ(0, m_sim.GetWorldGeom()->GetGeomID());
    ASSERT_EQ(1u, world->GetGeoms().size());
    EXPECT_EQ(m_sim.GetWorldGeom().Get(), world->GetGeoms().begin()->Get());
    EXPECT_EQ(world.Get(), m_sim.GetWorldGeom()->GetBodyPtr());
    EXPECT_TRUE(m_sim.HasSolidBody(world));
    EXPECT_EQ(kInf, world->m_mass);
    EXPECT_EQ(0, world->m_inertiaInv);
    EXPECT_EQ(Vec2(0, 0), world->m_pos);

    // The constructor throws, so there is no second object to delete. The error text is expected
    // to quote the failed condition, which is what the search looks for.
    const std::string text =
        testsupport::ThrownText<BadCoderException>([] { new physics::Simulation(); });
    EXPECT_NE(std::string::npos, text.find("!s_instance")) << text;
    // The refused construction must not have replaced the registered instance.
    EXPECT_EQ(&m_sim, physics::Simulation::GetInstance());
}

// Follows one body through joining, changing its shapes and leaving. The shape counts include the
// world geometry, so two boxes of the body make three.
TEST_F(SimulationTest, BodiesBringTheirShapesIntoTheWorldAndTakeThemOut)
{
    const GeomPtr a = MakeBox(Vec2(0, 0));
    const GeomPtr b = MakeBox(Vec2(2, 0));
    const BodyPtr body = MakeBody({a, b});
    // Asking about a null body is allowed and answers no, whereas adding one is an error, as the
    // end of this test shows.
    EXPECT_FALSE(m_sim.HasSolidBody(BodyPtr()));
    EXPECT_FALSE(m_sim.HasSolidBody(body));
    // An angle beyond half a turn, to be wrapped on joining: 4 - 2 * pi is about -2.28. The bad
    // flag set next must be cleared for the shape as well.
    body->m_angle = 4;
    a->m_bad = true;
    m_sim.AddBody(body);
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_FLOAT_EQ(4 - physics::kTwoPi, body->m_angle);
    EXPECT_FALSE(a->m_bad);
    EXPECT_EQ(2u, m_sim.GetBodyCount());
    EXPECT_EQ(3u, m_sim.GetGeomCount());
    EXPECT_TRUE(m_sim.HasGeom(a));

    // Adding it again changes nothing, not even its bad flag.
    body->m_bad = true;
    // A second add must return before the set-up that clears bad flags. The flag raised just above
    // works as a marker: if it were cleared, the body would have been processed again.
    m_sim.AddBody(body);
    EXPECT_TRUE(body->m_bad);
    EXPECT_EQ(2u, m_sim.GetBodyCount());

    // The body keeps the world's shape set in step with its own.
    const GeomPtr c = MakeBox(Vec2(4, 0));
    body->AddGeom(c);
    EXPECT_TRUE(m_sim.HasGeom(c));
    body->RemoveGeom(a);
    EXPECT_FALSE(m_sim.HasGeom(a));
    // Still three: the world geometry, b and c, since c came in and a went out.
    EXPECT_EQ(3u, m_sim.GetGeomCount());

    // Shapes that cannot carry mass leave the body, and the world, like the empty set.
    const GeomPtr weightless = MakeBox(Vec2(0, 0));
    // With zero density the box has no mass to give the body.
    weightless->SetDensity(0);
    // Replaces the whole set, so b and c leave the world too, and the new box is not accepted in
    // their place. Only the world geometry remains.
    body->SetGeom(weightless);
    EXPECT_TRUE(body->GetGeoms().empty());
    EXPECT_FALSE(m_sim.HasGeom(b));
    EXPECT_FALSE(m_sim.HasGeom(weightless));
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    // A body that has lost all its shapes is still in the world and can be given new ones: one
    // plus two makes three again.
    body->SetGeoms(Set({b, c}));
    EXPECT_EQ(3u, m_sim.GetGeomCount());

    // Removing the body also strips its shapes and clears their link back to it, so the handles
    // still held here refer to free shapes.
    m_sim.RemoveBody(body);
    EXPECT_FALSE(m_sim.HasSolidBody(body));
    EXPECT_TRUE(body->GetGeoms().empty());
    EXPECT_EQ(nullptr, b->GetBodyPtr());
    EXPECT_FALSE(m_sim.HasGeom(b));
    EXPECT_EQ(1u, m_sim.GetBodyCount());
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    // Removing a body that has already left, or a null one, is silently ignored. Callers need no
    // check of their own before removal.
    m_sim.RemoveBody(body);
    m_sim.RemoveBody(BodyPtr());
    EXPECT_EQ(1u, m_sim.GetBodyCount());

    // Unlike removal, adding null throws, and the message names the offending parameter.
    const std::string text =
        testsupport::ThrownText<BadCoderException>([&] { m_sim.AddBody(BodyPtr()); });
    EXPECT_NE(std::string::npos, text.find("\"body\"")) << text;
}

TEST_F(SimulationTest, TheWorldBodyAndGeometryCannotBeRemoved)
{
    // Both calls are ignored without an exception, and the counts stay at one.
    m_sim.RemoveBody(m_sim.GetWorldBody());
    m_sim.RemoveGeom(m_sim.GetWorldGeom());
    EXPECT_EQ(1u, m_sim.GetBodyCount());
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    EXPECT_TRUE(m_sim.HasGeom(m_sim.GetWorldGeom()));
    // Shapes glued to the world body are part of the world.
    const GeomPtr glued = MakeBox(Vec2(1, 1));
    // The world body was in the world from the start, so a shape added to it joins at once,
    // without an AddBody call.
    m_sim.GetWorldBody()->AddGeom(glued);
    EXPECT_TRUE(m_sim.HasGeom(glued));
    EXPECT_EQ(2u, m_sim.GetGeomCount());
}

// Checks two ways for shapes to be in the world: through a body, which Clear takes apart quietly,
// and on their own, which it reports and still removes.
TEST_F(SimulationTest, ClearLeavesOnlyTheWorld)
{
    const BodyPtr first = MakeBody({MakeBox(Vec2(0, 0))});
    const BodyPtr second = MakeBody({MakeBox(Vec2(3, 0)), MakeBox(Vec2(5, 0))});
    m_sim.AddBody(first);
    m_sim.AddBody(second);
    const GeomPtr glued = MakeBox(Vec2(1, 1));
    m_sim.GetWorldBody()->AddGeom(glued);
    m_sim.m_time = 12;
    m_sim.Clear();
    EXPECT_EQ(1u, m_sim.GetBodyCount());
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    EXPECT_EQ(0, physics::Simulation::GetTime());
    EXPECT_TRUE(first->GetGeoms().empty());
    EXPECT_TRUE(second->GetGeoms().empty());
    // The world body loses the glued box but keeps its own geometry, so exactly one shape is left
    // on it.
    EXPECT_EQ(1u, m_sim.GetWorldBody()->GetGeoms().size());
    EXPECT_EQ(nullptr, glued->GetBodyPtr());
    // Shapes that belong to bodies, the glued one included, must be gone before Clear looks for
    // leftovers; otherwise this ordinary case would be logged as well.
    EXPECT_EQ(0, CountLogged("Bad geoms!"));

    // A shape the world holds without a body is found and dropped.
    m_sim.AddGeom(MakeBox(Vec2(0, 0)));
    // The second shape counted here was added directly and belongs to no body, so taking the
    // bodies apart cannot reach it.
    EXPECT_EQ(2u, m_sim.GetGeomCount());
    m_sim.Clear();
    EXPECT_EQ(1, CountLogged("Bad geoms!"));
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    // Zero although the world still has its geometry: that one is not counted by the broad phase.
    EXPECT_EQ(0u, m_sim.GetBroadPhase()->GetCount()) << "the dropped shape left the broad phase";
    EXPECT_TRUE(m_sim.HasGeom(m_sim.GetWorldGeom()));
}

// Adding twice activates once; removing deactivates once; a null handle is a coder's error.
template <class T, class Add, class Remove, class Has>
void CheckMembership(const util::SharedPtr<T>& member, Add add, Remove remove, Has has,
                     const std::string& nullText)
{
    // The member handed in must be new, outside the world and with both counters at zero, because
    // the checks below use absolute counts.
    EXPECT_FALSE(has(member));
    add(member);
    // The second add must neither fail nor activate again; the counter would read 2 if it did.
    add(member);
    EXPECT_TRUE(has(member));
    EXPECT_EQ(1, member->activations);
    EXPECT_EQ(0, member->deactivations);
    remove(member);
    // Mirrors the double add: once the member is out, another removal changes no counter.
    remove(member);
    EXPECT_FALSE(has(member));
    EXPECT_EQ(1, member->activations);
    EXPECT_EQ(1, member->deactivations);
    // Null is tried for both calls, and both must report the same parameter name. This is stricter
    // than RemoveBody, which ignores null.
    for (const auto& call : {std::function<void()>([&] { add(util::SharedPtr<T>()); }),
                             std::function<void()>([&] { remove(util::SharedPtr<T>()); })})
    {
        const std::string text = testsupport::FailureText<BadCoderException>(call);
        EXPECT_NE(std::string::npos, text.find(nullText)) << text;
    }
}

TEST_F(SimulationTest, ConstraintsAndJointsAreActivatedWhenTheyJoinAndLeave)
{
    using testsupport::RecordingConstraint;
    using testsupport::RecordingJoint;
    // The lambdas take the base handle, so the recording object is converted on each call while
    // the test keeps the concrete type and can read its counters.
    CheckMembership<RecordingConstraint>(
        util::SharedPtr<RecordingConstraint>(new RecordingConstraint()),
        [&](physics::ConstraintPtr c) { m_sim.AddConstraint(c); },
        [&](physics::ConstraintPtr c) { m_sim.RemoveConstraint(c); },
        [&](physics::ConstraintPtr c) { return m_sim.HasConstraint(c); }, "\"constraint\"");
    // These boxes are never given bodies or put into the world. Membership of a joint is separate
    // from whether its ends are in the world.
    const GeomPtr a = MakeBox(Vec2(0, 0));
    const GeomPtr b = MakeBox(Vec2(3, 0));
    CheckMembership<RecordingJoint>(
        util::SharedPtr<RecordingJoint>(new RecordingJoint(a, b)),
        [&](physics::JointPtr j) { m_sim.AddJoint(j); },
        [&](physics::JointPtr j) { m_sim.RemoveJoint(j); },
        [&](physics::JointPtr j) { return m_sim.HasJoint(j); }, "\"joint\"");
}

// Bodies, joints and constraints ask the world that installed itself; while none is, nothing
// is in a world, and a body's shapes go nowhere.
TEST_F(SimulationTest, WithoutAnInstalledWorldNothingIsInOne)
{
    const GeomPtr a = MakeBox(Vec2(0, 0));
    const GeomPtr b = MakeBox(Vec2(3, 0));
    const BodyPtr bodyA = AddBody(a);
    AddBody(b);
    const physics::HingePtr hinge(new physics::Hinge(a, b, Vec2(1.5f, 0)));
    const physics::JointPtr joint(new physics::Joint(a, b));
    const physics::SpringConstraintPtr spring(
        new physics::SpringConstraint(a, b, Vec2(0, 0), Vec2(3, 0)));
    // Only the hinge is added. The joint and the spring are good without being members, since both
    // of their shapes sit on bodies of the world.
    m_sim.AddConstraint(hinge);
    const struct
    {
        const char* name;
        std::function<bool()> good;
    } rows[] = {
        {"hinge", [&] { return hinge->IsGood(); }},
        {"joint", [&] { return joint->IsGood(); }},
        {"spring constraint", [&] { return spring->IsGood(); }},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.good()) << row.name;

    struct Reinstall
    {
        // The world to put back. It is captured before the uninstall, when the guard is
        // constructed.
        physics::WorldMembership* world;
        // Restores the world on every way out of the test, including the early return of a failed
        // ASSERT. Locals die in reverse order, so this runs before the bodies and constraints
        // declared above are released.
        ~Reinstall() { physics::WorldMembership::Install(world); }
    } reinstall{physics::WorldMembership::Get()};
    // Confirms that the guard holds the right world before it is uninstalled; otherwise the
    // destructor would install the wrong one.
    ASSERT_EQ(&m_sim, reinstall.world);
    physics::WorldMembership::Install(nullptr);
    // The same objects are asked again with nothing changed but the installed world, so the
    // different answer can only come from that.
    for (const auto& row : rows)
        EXPECT_FALSE(row.good()) << row.name;
    const GeomPtr added = MakeBox(Vec2(0, 5));
    // The body is still listed in m_sim, but it reports shape changes to the installed world. With
    // none installed, m_sim never hears of the new box.
    bodyA->AddGeom(added);
    EXPECT_FALSE(m_sim.HasGeom(added));
}

// Adds the two bodies one at a time, then takes one away, so that the answer is seen with none,
// one and both of them in the world.
TEST_F(SimulationTest, AJointIsGoodWhileBothBodiesAreSolidBodiesOfTheWorld)
{
    const GeomPtr a = MakeBox(Vec2(0, 0));
    const GeomPtr b = MakeBox(Vec2(3, 0));
    const physics::JointPtr joint(new physics::Joint(a, b));
    EXPECT_FALSE(joint->IsGood()) << "shapes without bodies";
    const BodyPtr bodyA = AddBody(a);
    EXPECT_FALSE(joint->IsGood());
    const BodyPtr bodyB = AddBody(b);
    EXPECT_TRUE(joint->IsGood());
    BodyPtr first;
    BodyPtr second;
    // Fills both handles in the order of the shapes given to the constructor.
    joint->GetBodies(first, second);
    EXPECT_EQ(bodyA, first);
    EXPECT_EQ(bodyB, second);
    m_sim.RemoveBody(bodyB);
    EXPECT_FALSE(joint->IsGood());
    // Reuses the handles from before, so the call must overwrite the second one with null rather
    // than leave the old body in it.
    joint->GetBodies(first, second);
    EXPECT_FALSE(second) << "the removed body was stripped of its shapes";
}

TEST_F(SimulationTest, HasBodyAsksForRigidBodies)
{
    const BodyPtr body = AddBody(MakeBox(Vec2(0, 0)));
    EXPECT_TRUE(m_sim.HasBody(physics::AbstractBodyPtr(body)));
    EXPECT_FALSE(m_sim.HasBody(physics::AbstractBodyPtr()));
    // A rigid body that was never added is an ordinary "no", not an error.
    EXPECT_FALSE(m_sim.HasBody(physics::AbstractBodyPtr(MakeBody({MakeBox(Vec2(5, 0))}))));
    const physics::ParticlePtr particle(new physics::Particle(Vec2(0, 0), Vec2(0, 0)));
    // The particle really is in the world, so the failure below is about its kind and not about
    // being absent.
    m_sim.AddParticle(particle);
    const std::string text = testsupport::FailureText<BadCoderException>(
        [&] { m_sim.HasBody(physics::AbstractBodyPtr(particle)); });
    EXPECT_NE(std::string::npos, text.find("\"body\"")) << text;
}

TEST_F(SimulationTest, CablesJoinOnlyWhenGoodAndLeaveDetached)
{
    const physics::CablePtr first =
        MakeCable({MakeBox(Vec2(0, 0)), MakeBox(Vec2(2, 0)), MakeBox(Vec2(4, 0))});
    const physics::CablePtr second =
        MakeCable({MakeBox(Vec2(0, 5)), MakeBox(Vec2(2, 5)), MakeBox(Vec2(4, 5))});
    const physics::CablePtr third =
        MakeCable({MakeBox(Vec2(0, 9)), MakeBox(Vec2(2, 9)), MakeBox(Vec2(4, 9))});
    // Read now because removing the cable empties its m_bodies, and the link of this body still
    // has to be checked afterwards.
    physics::AbstractBody* inner = first->m_bodies[1].Get();
    for (const physics::CablePtr& cable : {first, second, third})
        m_sim.AddCable(cable);
    // Cables are listed in the order they were added, which the check after the removal builds on.
    EXPECT_EQ((std::vector<physics::CablePtr>{first, second, third}), m_sim.GetCables());
    EXPECT_EQ(first.Get(), inner->m_cable);
    EXPECT_EQ(nullptr, first->m_bodies.front()->m_cable) << "the ends are not links";

    // The last cable takes the place of a removed one.
    m_sim.RemoveCable(first);
    // Removal does not keep the order: third moves from the last slot into the first, turning
    // {first, second, third} into {third, second}. An index into this list is therefore not stable
    // across a removal.
    EXPECT_EQ((std::vector<physics::CablePtr>{third, second}), m_sim.GetCables());
    EXPECT_FALSE(first->IsGood());
    EXPECT_TRUE(first->m_bodies.empty());
    EXPECT_EQ(nullptr, inner->m_cable);
    m_log.Clear();
    // A repeated removal is logged rather than thrown, and the list stays as it is.
    m_sim.RemoveCable(first);
    EXPECT_EQ(1, CountLogged("Failed to find cable to erase"));
    // Removal left this cable without bodies and no longer good, so it cannot simply be added
    // again; a new one has to be built.
    m_sim.AddCable(first);
    EXPECT_EQ(1, CountLogged("Trying to add bad cable"));
    EXPECT_EQ(2u, m_sim.GetCables().size());

    // A cable whose inner body leaves the world goes bad; one with a body outside never joins.
    m_sim.RemoveBody(BodyPtr(static_cast<physics::Body*>(second->m_bodies[1].Get())));
    // Reads the stored flag directly: the departure of the body itself must have cleared it,
    // without anyone asking the cable.
    EXPECT_FALSE(second->m_isGood);
    const std::vector<GeomPtr> geoms = {MakeBox(Vec2(0, 20)), MakeBox(Vec2(2, 20)),
                                        MakeBox(Vec2(4, 20))};
    const physics::HingeList hinges = Chain(geoms);
    for (const physics::HingePtr& hinge : hinges)
        m_sim.AddConstraint(hinge);
    // The first body is made but never added to the world, while the other two are.
    const physics::CablePtr outside(
        new physics::Cable({MakeBody({geoms[0]}), AddBody(geoms[1]), AddBody(geoms[2])}, hinges));
    // The flag and the method differ here. The flag says that the cable was built properly, while
    // IsGood also fails when a body is outside the world, so the flag alone is not enough to
    // decide on joining.
    EXPECT_TRUE(outside->m_isGood);
    EXPECT_FALSE(outside->IsGood());
}

// Fills the world with one of each kind of member and takes a step, so that the contacts and other
// results of a step exist as well and have to be dropped too.
TEST_F(SimulationTest, ClearEmptiesTheWholeWorldButKeepsTheListeners)
{
    const GeomPtr a = MakeBox(Vec2(0, 0));
    // Half a unit from the first box, close enough for the two to touch and produce contacts.
    const GeomPtr b = MakeBox(Vec2(0.5f, 0));
    AddBody(a);
    AddBody(b);
    const util::SharedPtr<testsupport::RecordingJoint> joint(new testsupport::RecordingJoint(a, b));
    m_sim.AddJoint(joint);
    const util::SharedPtr<testsupport::RecordingConstraint> constraint(
        new testsupport::RecordingConstraint());
    m_sim.AddConstraint(constraint);
    const physics::ParticlePtr particle(new physics::Particle(Vec2(0, 5), Vec2(0, 0)));
    m_sim.AddParticle(particle);
    const physics::CablePtr cable =
        MakeCable({MakeBox(Vec2(0, 9)), MakeBox(Vec2(2, 9)), MakeBox(Vec2(4, 9))});
    m_sim.AddCable(cable);
    const physics::StepListenerPtr listener = Listen([](int, math::real) {});
    m_sim.Step(true);
    // Without contacts the emptiness checks after Clear would prove nothing, so the test stops
    // here.
    ASSERT_FALSE(m_sim.GetContacts().empty());
    // Drops whatever the set-up and the step logged, so the last check sees only messages from
    // Clear.
    m_log.Clear();

    m_sim.Clear();
    EXPECT_EQ(1u, m_sim.GetBodyCount());
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    EXPECT_EQ(0u, m_sim.GetParticleCount());
    EXPECT_TRUE(m_sim.GetJoints().empty());
    EXPECT_TRUE(m_sim.GetConstraints().empty());
    EXPECT_TRUE(m_sim.GetCables().empty());
    EXPECT_TRUE(m_sim.GetContacts().empty());
    EXPECT_EQ(0u, m_sim.GetContactCache().size());
    EXPECT_TRUE(m_sim.GetStepObjects().empty());
    EXPECT_EQ(0u, m_sim.GetNumCachedContacts());
    EXPECT_EQ(0, m_sim.m_time);
    EXPECT_EQ(0, m_sim.GetTimeDebt());
    // Clear has to release members the way a removal does, with one deactivation each, and not
    // just empty the lists.
    EXPECT_EQ(1, joint->deactivations);
    EXPECT_EQ(1, constraint->deactivations);
    EXPECT_FALSE(cable->m_isGood);
    EXPECT_EQ(0u, m_sim.GetBroadPhase()->GetCount()) << "the particle left the broad phase";
    // Listeners belong to whoever registered them rather than to the contents of the world, so
    // they survive.
    EXPECT_TRUE(m_sim.m_postIntListeners.find(listener) != m_sim.m_postIntListeners.end());
    ASSERT_EQ(1u, m_sim.GetWorldBody()->GetGeoms().size());
    EXPECT_TRUE(m_log.Entries().empty());
}

// Whoever watches shapes and bodies die (entities, scripts) sees each body's shape go with it,
// body by body, the glued shapes after them, then the bodies in the order they came.
TEST_F(SimulationTest, ClearReleasesShapesBodyByBodyThenTheBodiesInOrder)
{
    // The boxes and bodies below append to this vector from their destructors, so it has to
    // outlive them.
    std::vector<std::string> deaths;
    class MortalBox : public physics::Box
    {
    public:
        MortalBox(std::vector<std::string>& deaths, std::string name, Vec2 position)
            : Box(Vec2(1, 1), position), m_deaths(deaths), m_name(std::move(name))
        {
        }
        // Records the moment the last handle is released, which makes the order of releases
        // visible.
        ~MortalBox() override { m_deaths.push_back(m_name); }

    private:
        std::vector<std::string>& m_deaths;
        std::string m_name;
    };
    class MortalBody : public physics::Body
    {
    public:
        MortalBody(std::vector<std::string>& deaths, std::string name)
            : m_deaths(deaths), m_name(std::move(name))
        {
        }
        ~MortalBody() override { m_deaths.push_back(m_name); }

    private:
        std::vector<std::string>& m_deaths;
        std::string m_name;
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = std::to_string(i);
        // This handle ends with the loop pass and the box gets none of its own, so afterwards only
        // the world keeps them alive and they die inside Clear.
        const BodyPtr body(new MortalBody(deaths, "body " + name));
        // Neighbours are half a unit apart so that they overlap and the broad phase has pairs to
        // let go of.
        body->SetGeom(GeomPtr(new MortalBox(deaths, "shape " + name, Vec2(float(i) * 0.5f, 0))));
        m_sim.AddBody(body);
        expected.push_back("shape " + name);
    }
    // Glued last but expected between the shapes and the bodies: the list reads shape 0 to 5,
    // glued, body 0 to 5.
    m_sim.GetWorldBody()->AddGeom(GeomPtr(new MortalBox(deaths, "glued", Vec2(0, 0.5f))));
    expected.push_back("glued");
    for (int i = 0; i < 6; ++i)
        expected.push_back("body " + std::to_string(i));
    // Builds the pairs now, so Clear runs while the broad phase still refers to the shapes. The
    // check that follows makes sure there are some.
    m_sim.GetBroadPhase()->Update();
    ASSERT_FALSE(m_sim.GetBroadPhase()->GetPairs().empty());

    m_sim.Clear();
    // Also fails if anything holds on to a shape or body beyond Clear, since its name would then
    // be missing.
    EXPECT_EQ(expected, deaths);
    EXPECT_EQ(0u, m_sim.GetBroadPhase()->GetCount());
    EXPECT_TRUE(m_sim.GetBroadPhase()->GetPairs().empty());
}

TEST_F(SimulationTest, TheStatisticsCountTheWorldBodyOnlyWithShapesGlued)
{
    m_sim.m_running = false;
    // With running off the world is reported as frozen and its time stays put. No bodies are
    // listed although GetBodyCount would say one, and 100 Hz is 1 / 0.01.
    m_sim.Update(0.02f);
    EXPECT_EQ("Frozen\n"
              "Simulation time = 0\n"
              "0 bodies\n"
              "0 geometries\n"
              "0 particles\n"
              "0 narrow collision tests\n"
              "0 plane-geom tests\n"
              "0 contacts\n"
              "0 springs\n"
              "0 constraints\n"
              "0 cables\n"
              "Running at 100 Hz\n",
              m_sim.GetInfo());

    const GeomPtr a = MakeBox(Vec2(0, 0));
    const GeomPtr b = MakeBox(Vec2(0.5f, 0));
    AddBody(a);
    AddBody(b);
    // With a shape glued on, the world body counts: two added bodies and this one make 3. The
    // geometries are the two boxes, this box and the plane, 4 in all, still without the world's
    // own.
    m_sim.GetWorldBody()->AddGeom(MakeBox(Vec2(10, 10)));
    m_sim.GetWorldBody()->AddGeom(GeomPtr(new physics::Plane(math::Vec3(0, 1, 100))));
    m_sim.AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(0, -50), Vec2(0, 0))));
    m_sim.AddJoint(physics::JointPtr(new physics::Joint(a, b)));
    m_sim.AddConstraint(physics::ConstraintPtr(new testsupport::RecordingConstraint()));
    // Shown with two decimals, as 1.23.
    m_sim.m_time = 1.234;
    // 1 / 0.02 gives the 50 Hz expected below.
    m_sim.m_timeDelta = 0.02f;
    // Turning cables off removes their line from the text altogether, instead of showing zero.
    m_sim.m_cablesEnabled = false;
    // Contacts and collision tests are expected below even though the world stays frozen.
    m_sim.m_forceContactCalculations = true;
    m_sim.Update(0.02f);
    EXPECT_EQ("Frozen\n"
              "Simulation time = 1.23\n"
              "3 bodies\n"
              "4 geometries\n"
              "1 particles\n"
              "1 narrow collision tests\n"
              "4 plane-geom tests\n"
              "2 contacts\n"
              "1 springs\n"
              "1 constraints\n"
              "Running at 50 Hz\n",
              m_sim.GetInfo());
}

TEST_F(SimulationTest, GravityAtAPointAddsThePullOfAttractingShapes)
{
    // Sets the uniform part directly, so the results do not depend on the strength and angle
    // settings.
    m_sim.m_gravity = Vec2(0, -9.8f);
    EXPECT_EQ(Vec2(0, -9.8f), m_sim.GetGravityAt(Vec2(1, 2)));
    // Mass 2, attraction 0.5, three units away: 1 / 3^2 towards the shape.
    const GeomPtr attractor = MakeBox(Vec2(3, 0));
    attractor->SetAttraction(0.5f);
    AddBody(attractor);
    EXPECT_TRUE(testsupport::Near(Vec2(1.0f / 9, -9.8f), m_sim.GetGravityAt(Vec2(0, 0))))
        << testsupport::Show(m_sim.GetGravityAt(Vec2(0, 0)));
    // The switch silences only the uniform part; the pull of 1/9 towards the shape remains.
    m_sim.m_gravitySwitch = false;
    EXPECT_TRUE(testsupport::Near(Vec2(1.0f / 9, 0), m_sim.GetGravityAt(Vec2(0, 0))));
}

// Runs only the velocity phase of a step, on one free and one static body under the same load, so
// the numbers can be worked out by hand.
TEST_F(SimulationTest, IntegrateVelocityTurnsTheForcesIntoVelocities)
{
    const BodyPtr body = AddBody(MakeBox(Vec2(0, 0)));
    const BodyPtr held = AddBody(MakeBox(Vec2(5, 0)));
    held->m_static = true;
    for (const BodyPtr& b : {body, held})
    {
        b->m_force = Vec2(2, 0);
        b->m_torque = 1;
    }
    // Done by hand because no full step runs here; the objects are gathered before their
    // velocities are integrated.
    m_sim.CollectStepObjects();
    m_sim.IntegrateVelocity(0.5f);
    // A box of mass 2 under force 2 accelerates by 1, and half a second of that gives 0.5.
    EXPECT_EQ(Vec2(0.5f, 0), body->m_vel);
    EXPECT_FLOAT_EQ(0.5f * body->m_inertiaInv, body->m_angVel);
    EXPECT_EQ(Vec2(0.5f, 0), (*body->GetGeoms().begin())->m_vel) << "passed on to the shape";
    // The static body carried the same force and torque, yet neither may show up in its
    // velocities.
    EXPECT_EQ(Vec2(0, 0), held->m_vel);
    EXPECT_EQ(0, held->m_angVel);
}

TEST_F(SimulationTest, ATimeStepThatIsNotPositiveAndFiniteIsRefused)
{
    // The script's view is kept as text, so a refused value can be shown to have left no trace
    // there either.
    const std::string before = Run("Sim.timeDelta");
    // NaN is listed on its own because every ordered comparison with it is false, so a check
    // written as "value <= 0" would let it through.
    const float values[] = {0, -0.01f, std::nanf(""), math::Infinity()};
    for (float value : values)
    {
        m_log.Clear();
        // Assigned from C++ and therefore not through the parser: the refusal belongs to the
        // setting itself, which logs one entry and keeps its old value.
        m_sim.m_timeDelta = value;
        EXPECT_EQ(0.01f, m_sim.m_timeDelta.Get()) << value;
        EXPECT_EQ(before, Run("Sim.timeDelta")) << value;
        EXPECT_EQ(1u, m_log.Entries().size()) << value;
    }
    // Infinity is the last value tried, so the last entry must be about it.
    EXPECT_EQ("Refused timeDelta = +inf: the time step must be positive and finite",
              m_log.Entries().back().text);
    for (const char* code : {"Sim.timeDelta = 0", "Sim.timeDelta = -2", "Sim.timeDelta = ()=>{0}"})
    {
        Run(code);
        EXPECT_EQ(0.01f, m_sim.m_timeDelta.Get()) << code;
        EXPECT_EQ(before, Run("Sim.timeDelta")) << code;
    }
    // After all those refusals the setting must still take a proper value.
    Run("Sim.timeDelta = 0.02");
    EXPECT_EQ(0.02f, m_sim.m_timeDelta.Get());
}

// Counts of work per step or per shape have a ceiling far above any real use: an assignment
// above it, from a file, the console or a scene, fails as a script error that names the
// attribute, and the setting keeps its value; the ceiling itself is taken.
TEST_F(SimulationTest, CountsAboveTheirCeilingAreRefusedAsScriptErrors)
{
    // Called only to get the world published: the helper below goes to the parser directly and so
    // skips the publishing step in Run.
    Run("Sim");
    physics::SPH& sph = *physics::SPH::GetInstance();
    const script::ReflectedPtr& root = Parser().GetRootScope();
    if (!root->HasVariable("SPH"))
        script::Reflected::Publish(script::ReflectedPtr(&sph));
    // Whether the code ran and what it reported refused: none at all for an empty error,
    // else only that one.
    const auto refuses = [&](const util::String& code, const util::String& error)
    {
        m_log.Clear();
        // Uses ExecuteCode because the result object tells an error from a value, which the text
        // returned by Run would blur.
        const script::ObjectPtr result = Parser().ExecuteCode(code);
        // Refusals that match the expected message are counted apart from the rest, so an
        // unexpected second refusal makes the check fail.
        size_t refusals = 0, others = 0;
        for (const util::String& text : m_log.Texts())
            if (text.find("Refused ") != util::String::npos)
                ++(text.find(error) != util::String::npos ? refusals : others);
        // The first half says whether the script failed, the second whether the log fits. Matching
        // refusals need only be more than zero, so the same message may appear repeatedly.
        return std::make_pair(dynamic_cast<const script::ErrorObject*>(result.Get()) != nullptr,
                              error.empty() ? refusals + others == 0 : refusals > 0 && others == 0);
    };
    // The rows share one world and build on each other: an accepted value stays in force for the
    // rows after it. The value column holds what the setting reads after its row, so moving rows
    // can change what is right there.
    const struct
    {
        const char* code;
        const char* name;
        const char* error;
        const char* value;
    } rows[] = {
        {"Sim.solveIter = 2000000000", "Sim.solveIter",
         "Refused solveIter = 2000000000: it may be at most 10000", "30"},
        {"Sim.solveIter = 10001", "Sim.solveIter",
         "Refused solveIter = 10001: it may be at most 10000", "30"},
        {"Sim.solveIter = {2000000000}", "Sim.solveIter",
         "Refused solveIter = 2000000000: it may be at most 10000", "30"},
        {"Sim -> {solveIter = 20000}", "Sim.solveIter",
         "Refused solveIter = 20000: it may be at most 10000", "30"},
        {"Sim.solveIter = 10000", "Sim.solveIter", "", "10000"},
        {"Sim.solveStiffIter = 2000000000", "Sim.solveStiffIter",
         "Refused solveStiffIter = 2000000000: it may be at most 10000", "0"},
        {"SPH.solveIters = 10001", "SPH.solveIters",
         "Refused solveIters = 10001: it may be at most 10000", "1"},
        {"Sim.polygonMeshSize = [128, 100000]", "Sim.polygonMeshSize",
         "Refused polygonMeshSize = [128, 100000]: it may be at most 4096", "[128, 128]"},
        {"Sim.polygonMeshSize = [4096, 4096]", "Sim.polygonMeshSize", "", "[4096, 4096]"},
    };
    for (const auto& row : rows)
    {
        // A row with an error text must fail as a script, and one with an empty text must succeed
        // without a refusal. For the mesh size one component above the ceiling is enough: [128,
        // 100000] is refused whole, and the 128 is not taken either.
        EXPECT_EQ(std::make_pair(row.error[0] != 0, true), refuses(row.code, row.error))
            << row.code;
        EXPECT_EQ(row.value, Run(row.name)) << row.code;
    }
    // Checks the C++ side too, where the two accepted ceiling values, 10000 and 4096, must be in
    // force.
    EXPECT_EQ(10000, m_sim.m_solveIter.Get());
    EXPECT_EQ(1, sph.m_solveIters.Get());
    EXPECT_EQ(math::Vec2i(4096, 4096), m_sim.m_polygonMeshSize.Get());

    // A bound value is refused each time the frame's pass evaluates it; the binding stays.
    EXPECT_EQ(std::make_pair(false, true), refuses("passes = 12; Sim.solveIter = {passes}", ""));
    // The value comes from the variable through the binding, not from a direct assignment.
    EXPECT_EQ(12, m_sim.m_solveIter.Get());
    EXPECT_EQ(
        std::make_pair(false, true),
        refuses("passes = 2000000000", "Refused solveIter = 2000000000: it may be at most 10000"));
    EXPECT_EQ(12, m_sim.m_solveIter.Get());
    Run("passes = 40");
    // Shows that the refusal did not cut the binding: as soon as the variable holds an allowed
    // value, the setting follows it again.
    EXPECT_EQ(40, m_sim.m_solveIter.Get());

    // Put back before the variable that its binding reads is removed.
    m_sim.m_solveIter->ResetToDefault();
    m_sim.m_polygonMeshSize->ResetToDefault();
    root->RemoveVariable("passes");
    // The fixture's destructor withdraws only "Sim", so the other names this test added to the
    // shared root scope are removed here.
    root->RemoveVariable("SPH");
}

} // namespace
