#include "PhysicsFixture.h"
#include "physics/Box.h"
#include "physics/Constants.h"
#include "physics/WorldGeom.h"
#include "script/Parser.h"

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::Box;
using physics::GeomPtr;
using testsupport::Default;

const float kInf = math::Infinity();

GeomPtr MakeBox(Vec2 position)
{
    return GeomPtr(new Box(Vec2(1, 1), position));
}

class SimulationTest : public testsupport::PhysicsTest
{
protected:
    ~SimulationTest() override
    {
        const script::ReflectedPtr& root = Parser().GetRootScope();
        if (root->HasVariable("Sim"))
            root->RemoveVariable("Sim");
    }

    static script::Parser& Parser() { return *script::Parser::GetInstance(); }

    util::String Run(const util::String& code)
    {
        if (!Parser().GetRootScope()->HasVariable("Sim"))
            script::Reflected::Publish(script::ReflectedPtr(&m_sim));
        return Parser().ExecuteToString(code);
    }
};

TEST_F(SimulationTest, EverySettingStartsAtItsDefault)
{
    using util::String;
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
    EXPECT_EQ(53u, std::size(rows));
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(m_sim.FindVariablePtr(row.name))) << row.name;
    // The settings and the four commands, nothing else.
    EXPECT_EQ(57u, m_sim.GetVariables().size());
    EXPECT_EQ("Sim", m_sim.GetReflectedName());
}

TEST_F(SimulationTest, ScriptsReadTheCountsAndTimeAndSetTheSettings)
{
    EXPECT_EQ("1", Run("Sim.bodyCount"));
    EXPECT_EQ("1", Run("Sim.geomCount"));
    EXPECT_EQ("0", Run("Sim.particleCount"));
    EXPECT_EQ("0", Run("Sim.time"));
    m_sim.m_time = 2.5;
    EXPECT_EQ("2.5", Run("Sim.time"));
    EXPECT_EQ("+inf", Run("Sim.maxPositionCorrection"));
    EXPECT_EQ("+inf", Run("Sim.cableMaxImpFactor"));
    Run("Sim.timeDelta = 0.02");
    EXPECT_EQ(0.02f, m_sim.m_timeDelta.Get());
    m_sim.m_timeDelta->ResetToDefault();
    // The simulation's own callback on "running" does nothing beyond the flag.
    m_log.Clear();
    Run("Sim.running = false");
    EXPECT_FALSE(m_sim.m_running.Get());
    Run("Sim.running = true");
    EXPECT_TRUE(m_sim.m_running.Get());
    EXPECT_TRUE(m_log.Entries().empty());
    EXPECT_EQ(1u, m_sim.GetBodyCount());
}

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

    const std::string text =
        testsupport::ThrownText<BadCoderException>([] { new physics::Simulation(); });
    EXPECT_NE(std::string::npos, text.find("!s_instance")) << text;
    EXPECT_EQ(&m_sim, physics::Simulation::GetInstance());
}

TEST_F(SimulationTest, BodiesBringTheirShapesIntoTheWorldAndTakeThemOut)
{
    const GeomPtr a = MakeBox(Vec2(0, 0));
    const GeomPtr b = MakeBox(Vec2(2, 0));
    const BodyPtr body = MakeBody({a, b});
    EXPECT_FALSE(m_sim.HasSolidBody(BodyPtr()));
    EXPECT_FALSE(m_sim.HasSolidBody(body));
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
    m_sim.AddBody(body);
    EXPECT_TRUE(body->m_bad);
    EXPECT_EQ(2u, m_sim.GetBodyCount());

    // The body keeps the world's shape set in step with its own.
    const GeomPtr c = MakeBox(Vec2(4, 0));
    body->AddGeom(c);
    EXPECT_TRUE(m_sim.HasGeom(c));
    body->RemoveGeom(a);
    EXPECT_FALSE(m_sim.HasGeom(a));
    EXPECT_EQ(3u, m_sim.GetGeomCount());

    // Shapes that cannot carry mass leave the body, and the world, like the empty set.
    const GeomPtr weightless = MakeBox(Vec2(0, 0));
    weightless->SetDensity(0);
    body->SetGeom(weightless);
    EXPECT_TRUE(body->GetGeoms().empty());
    EXPECT_FALSE(m_sim.HasGeom(b));
    EXPECT_FALSE(m_sim.HasGeom(weightless));
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    body->SetGeoms(Set({b, c}));
    EXPECT_EQ(3u, m_sim.GetGeomCount());

    m_sim.RemoveBody(body);
    EXPECT_FALSE(m_sim.HasSolidBody(body));
    EXPECT_TRUE(body->GetGeoms().empty());
    EXPECT_EQ(nullptr, b->GetBodyPtr());
    EXPECT_FALSE(m_sim.HasGeom(b));
    EXPECT_EQ(1u, m_sim.GetBodyCount());
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    m_sim.RemoveBody(body);
    m_sim.RemoveBody(BodyPtr());
    EXPECT_EQ(1u, m_sim.GetBodyCount());

    const std::string text =
        testsupport::ThrownText<BadCoderException>([&] { m_sim.AddBody(BodyPtr()); });
    EXPECT_NE(std::string::npos, text.find("\"body\"")) << text;
}

TEST_F(SimulationTest, TheWorldBodyAndGeometryCannotBeRemoved)
{
    m_sim.RemoveBody(m_sim.GetWorldBody());
    m_sim.RemoveGeom(m_sim.GetWorldGeom());
    EXPECT_EQ(1u, m_sim.GetBodyCount());
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    EXPECT_TRUE(m_sim.HasGeom(m_sim.GetWorldGeom()));
    // Shapes glued to the world body are part of the world.
    const GeomPtr glued = MakeBox(Vec2(1, 1));
    m_sim.GetWorldBody()->AddGeom(glued);
    EXPECT_TRUE(m_sim.HasGeom(glued));
    EXPECT_EQ(2u, m_sim.GetGeomCount());
}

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
    EXPECT_EQ(1u, m_sim.GetWorldBody()->GetGeoms().size());
    EXPECT_EQ(nullptr, glued->GetBodyPtr());
    EXPECT_EQ(0, CountLogged("Bad geoms!"));

    // A shape the world holds without a body is found and dropped.
    m_sim.AddGeom(MakeBox(Vec2(0, 0)));
    EXPECT_EQ(2u, m_sim.GetGeomCount());
    m_sim.Clear();
    EXPECT_EQ(1, CountLogged("Bad geoms!"));
    EXPECT_EQ(1u, m_sim.GetGeomCount());
    EXPECT_TRUE(m_sim.HasGeom(m_sim.GetWorldGeom()));
}

} // namespace
