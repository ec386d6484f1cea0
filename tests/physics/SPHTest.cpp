#include "physics/SPH.h"
#include "PhysicsFixture.h"

namespace
{

using testsupport::Default;

class SPHTest : public testsupport::PhysicsTest
{
};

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
    EXPECT_EQ(27u, std::size(rows));
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(sph.FindVariablePtr(row.name))) << row.name;
    EXPECT_EQ(27u, sph.GetVariables().size());
    EXPECT_EQ("SPH", sph.GetReflectedName());

    const std::string text = testsupport::ThrownText<BadCoderException>([] { new physics::SPH(); });
    EXPECT_NE(std::string::npos, text.find("!s_instance")) << text;
    EXPECT_EQ(&sph, physics::SPH::GetInstance());
}

} // namespace
