/*
 * Drives the water model through its script settings and its update, and checks what comes back in
 * the particles, the published variables and the log. The tests with water place a few particles,
 * call UpdateWater and compare with values worked out from the defaults, where radius 0.05 times
 * influence 2 gives a reach of 0.1. The model is a single instance, so a test that needs nothing
 * published yet first removes what may be there. Distances are chosen against the reach: 0.05
 * apart makes neighbours, 1 or more does not.
 */
#include "physics/water/SPH.h"
#include "WaterFixture.h"
#include "physics/body/Constants.h"
#include "physics/mesh/MeshSettings.h"
#include "physics/water/WaterSettings.h"
#include "util/Random.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

using math::Vec2;
using physics::ParticlePtr;
using testsupport::Default;

class SPHTest : public testsupport::WaterTest
{
};

// m K(0) with the defaults: the poly6 kernel at its centre, 315 / (64 pi h^3), times the mass.
const float kLoneDensity = 0.007853982f * 315 / (64 * 3.1415927f * 0.001f);

TEST_F(SPHTest, EveryWaterSettingStartsAtItsDefault)
{
    const physics::SPH& sph = *physics::SPH::GetInstance();
    const testsupport::SettingRow rows[] = {
        {"radius", Default(0.05f)},         {"influence", Default(2.0f)},
        {"specialPressure", Default(true)}, {"velocitySmoothing", Default(true)},
        {"vaporizeTime", Default(5.0f)},    {"friction", Default(0.01f)},
        {"restitution", Default(0.0f)},     {"soundSpeed", Default(20.0f)},
        {"density", Default(1.0f)},         {"viscosity", Default(0.5f)},
        {"pressMultiplier", Default(1.0f)}, {"viscMultiplier", Default(1.0f)},
        {"surfaceTension", Default(0.0f)},  {"jitter", Default(0.0f)},
        {"bucketSize", Default(2.0f)},      {"kernelNormalize", Default(true)},
        {"spikyKernel", Default(false)},    {"bodin", Default(false)},
        {"geometryFields", Default(false)}, {"nonPenetration", Default(true)},
        {"geomFieldOffset", Default(0.6f)}, {"solveD", Default(5.0f)},
        {"solveConst", Default(1e8f)},      {"solveIters", Default(1)},
        {"geomFriction", Default(0.005f)},  {"kernelMultiplier", Default(1.0f)},
        {"unilateral", Default(true)},
    };
    // Comparing the names as well as the values makes a setting that is added to the model without
    // a row here fail the test.
    EXPECT_EQ(testsupport::RowNames(rows), testsupport::AttributeNames(sph));
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(sph.FindVariablePtr(row.name))) << row.name;
    // The published averages are members too, but not settings.
    const std::vector<script::VariablePtr> variables = sph.GetVariables();
    // One for each row of the table above. The cast gives null for a variable that is not an
    // attribute, which leaves the averages out of the count.
    EXPECT_EQ(27, std::count_if(variables.begin(), variables.end(),
                                [](const script::VariablePtr& variable) {
                                    return dynamic_cast<const script::AbstractAttrib*>(
                                               variable.Get()) != nullptr;
                                }));
    EXPECT_EQ("SPH", sph.GetReflectedName());

    // A second instance is refused by a check whose text names the instance pointer, and the first
    // one stays in place.
    const std::string text = testsupport::ThrownText<BadCoderException>([] { new physics::SPH(); });
    EXPECT_NE(std::string::npos, text.find("!s_instance")) << text;
    EXPECT_EQ(&sph, physics::SPH::GetInstance());
}

// Particles, collision, the kernels and the meshes' padding read the water settings from
// records that follow every change; put back, the settings leave the records as they start,
// before there is a water model.
TEST_F(SPHTest, TheSettingsRecordsFollowTheSettings)
{
    // A reference, so that the getters below see each change. The record after it is a separate
    // one, built from its own defaults, and gives the initial values.
    const physics::WaterSettings& water = physics::g_waterSettings;
    const physics::WaterSettings start;
    const struct
    {
        const char* name;
        // Both are functions because the table is built before anything changes: the value must be
        // set and read while the rows are walked.
        std::function<void()> change;
        std::function<float()> published;
        float value;
        float initial;
    } rows[] = {
        {"radius", [&] { m_sph.m_radius = 0.1f; }, [&] { return water.radius; }, 0.1f,
         start.radius},
        {"influence", [&] { m_sph.m_influence = 3; }, [&] { return water.influence; }, 3,
         start.influence},
        {"density", [&] { m_sph.m_density = 2; }, [&] { return water.density; }, 2, start.density},
        {"friction", [&] { m_sph.m_friction = 0.5f; }, [&] { return water.friction; }, 0.5f,
         start.friction},
        {"restitution", [&] { m_sph.m_restitution = 0.25f; }, [&] { return water.restitution; },
         0.25f, start.restitution},
        {"nonPenetration", [&] { m_sph.m_nonPenetration = false; },
         [&] { return float(water.nonPenetration); }, 0, float(start.nonPenetration)},
        {"geomFieldOffset", [&] { m_sph.m_geomFieldOffset = 0.5f; },
         [&] { return water.geomFieldOffset; }, 0.5f, start.geomFieldOffset},
        {"kernelMultiplier", [&] { m_sph.m_kernelMultiplier = 2; },
         [&] { return water.kernelMultiplier; }, 2, start.kernelMultiplier},
        {"geometryFields", [&] { m_sph.m_geometryFields = true; },
         [&] { return float(water.geometryFields); }, 1, float(start.geometryFields)},
    };
    // The changes stay in force from row to row. The padding checked after the loop needs four of
    // them together: radius 0.1, influence 3, offset 0.5 and the fields switched on, which gives
    // 0.15.
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.initial, row.published()) << row.name;
        row.change();
        EXPECT_EQ(row.value, row.published()) << row.name;
    }
    // The meshes' padding is the reach of the fields, a tenth of the radius without them.
    EXPECT_EQ(0.1f * 3 * 0.5f, physics::g_meshSettings.waterMargin);
    // Resetting goes through the script variables and not through assignments as above, so the
    // records must follow that way of changing a setting too.
    for (script::VariablePtr variable : m_sph.GetVariables())
        variable->ResetToDefault();
    for (const auto& row : rows)
        EXPECT_EQ(row.initial, row.published()) << row.name;
    EXPECT_EQ(physics::MeshSettings().waterMargin, physics::g_meshSettings.waterMargin);
}

TEST_F(SPHTest, TheFirstSearchAndTheAveragesArePublishedByUpdatesWithWater)
{
    // An earlier test may have published these already, which would hide that the first update,
    // without water, publishes nothing.
    const char* const names[] = {"AVG_neighCount", "AVG_pressure", "AVG_density", "hashInfo"};
    for (const char* name : names)
        if (m_sph.HasVariable(name))
            m_sph.RemoveVariable(name);
    // With the grid gone, the next search counts as the first one again.
    physics::SPH::ReleaseNeighborGrid();
    EXPECT_FALSE(m_sph.IsConstraintBased());
    EXPECT_FLOAT_EQ(0.1f, m_sph.GetInfluenceRadius());

    UpdateWater();
    for (const char* name : names)
        EXPECT_FALSE(m_sph.HasVariable(name)) << name << " without water";

    // One particle occupies one of the five buckets, hence the fill of 20% in the text below.
    const ParticlePtr first = AddParticle(Vec2(0.3f, -0.7f));
    UpdateWater();
    for (const char* name : names)
    {
        ASSERT_TRUE(m_sph.HasVariable(name)) << name;
        EXPECT_TRUE(m_sph.FindVariable(name)->IsConstant()) << name;
    }
    EXPECT_EQ("Number of elements:  1\nNumber of buckets:  5\nFill: 20%\nLongest chain: 0\n",
              script::ObjectToValue<util::String>(m_sph.FindVariable("hashInfo")->GetValue()));
    // A particle is in its own neighbour list, so a lone one counts 1 and not 0.
    EXPECT_EQ(1, Published("AVG_neighCount"));
    EXPECT_FLOAT_EQ(kLoneDensity, Published("AVG_density"));
    // The pressure is the sound speed squared times the excess over the rest density: 20 * 20 *
    // (12.3047 - 1), about 4522.
    EXPECT_FLOAT_EQ(400 * (kLoneDensity - 1), Published("AVG_pressure"));
    EXPECT_FLOAT_EQ(kLoneDensity, first->m_density);

    // Two close particles: two records each. A third far away: one.
    AddParticle(Vec2(0.35f, -0.7f));
    AddParticle(Vec2(5, 5));
    UpdateWater();
    // Two records for each of the close pair and one for the distant particle: (2 + 2 + 1) / 3.
    EXPECT_FLOAT_EQ(5.0f / 3, Published("AVG_neighCount"));
    const float density = Published("AVG_density");
    EXPECT_GT(density, kLoneDensity);

    // Without water nothing changes; a new radius gives every particle a new mass.
    const physics::ParticleList kept = m_sim.GetParticles();
    // The list was copied first, so the same particle can be put back. The update in between has
    // no water and must leave the averages of the last one standing.
    m_sim.ClearParticles();
    UpdateWater();
    EXPECT_EQ(density, Published("AVG_density"));
    m_sim.AddParticle(kept[0]);
    // The mass is pi r^2 times the density of 1: 0.007853982 for radius 0.05 and four times that
    // for 0.1. The size is r^2, here 0.01.
    m_sph.m_radius = 0.1f;
    // Friction and restitution must also reach a particle that was made before they changed.
    m_sph.m_friction = 0.25f;
    m_sph.m_restitution = 0.5f;
    UpdateWater();
    EXPECT_FLOAT_EQ(0.031415927f, first->m_area);
    EXPECT_FLOAT_EQ(0.031415927f, first->m_mass);
    EXPECT_FLOAT_EQ(0.01f, first->m_size);
    EXPECT_EQ(0.25f, first->GetFriction());
    EXPECT_EQ(0.5f, first->GetRestitution());
    EXPECT_NE(density, Published("AVG_density"));
    // The work list is filled only for the length of an update and must be empty after it.
    EXPECT_TRUE(m_sph.m_workParticles.empty());
}

TEST_F(SPHTest, LengthsThatAreNotPositiveAndFiniteAreRefused)
{
    const char* const names[] = {"radius", "influence", "bucketSize"};
    const float values[] = {0, -1, std::nanf(""), math::Infinity(), -math::Infinity()};
    for (const char* name : names)
    {
        // The cast is null for a missing variable and for one of another type, so the assertion
        // covers both.
        auto* attrib = dynamic_cast<script::TAttrib<float>*>(m_sph.FindVariablePtr(name));
        ASSERT_TRUE(attrib) << name;
        const float before = attrib->Get();
        for (float value : values)
        {
            // Cleared for each value, so that exactly one entry per refusal can be checked.
            m_log.Clear();
            attrib->Set(value);
            EXPECT_EQ(before, attrib->Get()) << name << " = " << value;
            EXPECT_EQ(1u, m_log.Entries().size()) << name << " = " << value;
        }
        // The last value tried is minus infinity, so the last entry is about that one.
        EXPECT_EQ("Refused " + std::string(name) +
                      " = -inf: the water's lengths must be positive and finite",
                  m_log.Entries().back().text);
        // A valid length is still taken after the refusals.
        attrib->Set(before * 2);
        EXPECT_EQ(before * 2, attrib->Get()) << name;
    }
    // Other settings are not limited.
    m_sph.m_density = 0;
    EXPECT_EQ(0, m_sph.m_density.Get());
}

TEST_F(SPHTest, ALonelyParticleAgesAndEvaporatesOnceAloneLongerThanTheVaporizeTime)
{
    // An update ages a lonely particle by 0.01 s, so this limit is reached after about five
    // updates.
    m_sph.m_vaporizeTime = 0.05f;
    const ParticlePtr lonely = AddParticle(Vec2(0, 0));
    const ParticlePtr a = AddParticle(Vec2(2, 0));
    const ParticlePtr b = AddParticle(Vec2(2.05f, 0));
    // Already far beyond the limit. Its neighbour 0.05 away must put the age back to zero in the
    // first update, or the particle would evaporate.
    a->m_lonelyTime = 1;
    for (int step = 1; step <= 4; ++step)
    {
        UpdateWater();
        EXPECT_NEAR(0.01f * step, lonely->m_lonelyTime, 1e-6f) << "step " << step;
        EXPECT_EQ(0, a->m_lonelyTime) << "step " << step;
        EXPECT_EQ(2u, b->m_neighbors.size()) << "step " << step;
    }
    // After four updates the age is 0.04, below the limit, so the flush takes nothing out.
    m_sim.FlushBadStuff();
    EXPECT_TRUE(m_sim.HasParticle(lonely));
    // Two updates bring the age to 0.06. A single one would end at 0.05, where rounding would
    // decide the comparison with the limit.
    UpdateWater();
    UpdateWater();
    m_sim.FlushBadStuff();
    EXPECT_FALSE(m_sim.HasParticle(lonely));
    EXPECT_TRUE(m_sim.HasParticle(a));
}

// Each particle draws g1 then g2 and is pushed by (g2, g1); a static one draws but is not
// pushed; "jitter" 0 draws nothing.
TEST_F(SPHTest, TheJitterPushesMovableParticlesByTwoNormalDrawsInSwappedOrder)
{
    const int seed = 4711;
    // The same seed is set again for the replay below, which must then draw the same sequence.
    util::Random::s_nextSeed = seed;
    m_sph.m_jitter = 2;
    const ParticlePtr first = AddParticle(Vec2(0, 0));
    const ParticlePtr held = AddParticle(Vec2(1, 0));
    const ParticlePtr third = AddParticle(Vec2(2, 0));
    held->m_static = true;
    UpdateWater();
    m_sph.m_jitter = 0;
    UpdateWater();
    m_sph.m_jitter = 2;
    const ParticlePtr late = AddParticle(Vec2(3, 0));
    // Cleared so that the forces hold only what the third update adds. The particles are 1 apart,
    // out of each other's reach.
    first->m_force = third->m_force = Vec2(0, 0);
    UpdateWater();

    util::Random::s_nextSeed = seed;
    util::Random replay;
    // The push is scaled by the jitter of 2 and the mass of a default particle.
    const float scale = 2 * 0.007853982f;
    std::vector<Vec2> pushes;
    // Three pairs were drawn in the first update, none in the second and four in the third. So
    // indices 3 to 6 belong to the third, in the order the particles were added; index 4 is the
    // static one's. Draws at jitter 0 would shift them all.
    for (int i = 0; i < 3 + 4; ++i)
    {
        // Drawn in two statements, because the order in which the arguments of one call are
        // evaluated is not fixed.
        const float g1 = replay.GetNormal();
        const float g2 = replay.GetNormal();
        pushes.push_back(scale * Vec2(g2, g1));
    }
    EXPECT_TRUE(testsupport::Near(pushes[3], first->m_force, 1e-7f))
        << testsupport::Show(first->m_force);
    EXPECT_EQ(Vec2(0, 0), held->m_force);
    EXPECT_TRUE(testsupport::Near(pushes[5], third->m_force, 1e-7f))
        << testsupport::Show(third->m_force);
    EXPECT_TRUE(testsupport::Near(pushes[6], late->m_force, 1e-7f))
        << testsupport::Show(late->m_force);
    // Had both draws been nearly equal, the comparisons above could not tell the swapped order
    // from the plain one.
    EXPECT_GT(std::fabs(pushes[6].x - pushes[6].y), 1e-6f);
}

TEST_F(SPHTest, BodinLeavesDensitiesAndPressuresAtTheirLastValues)
{
    const ParticlePtr a = AddParticle(Vec2(0, 0));
    const ParticlePtr b = AddParticle(Vec2(0.05f, 0));
    UpdateWater();
    const float density = a->m_density;
    a->m_force = b->m_force = Vec2(0, 0);
    // Closer than before, which would raise the density of both if it were calculated again.
    b->m_pos = Vec2(0.02f, 0);
    m_sph.m_bodin = true;
    UpdateWater();
    EXPECT_EQ(density, a->m_density);
    EXPECT_EQ(Vec2(0, 0), a->m_force);
    // The particle itself and its neighbour: the lists are there even though no density or force
    // comes of them.
    EXPECT_EQ(2u, a->m_neighbors.size());
}

} // namespace
