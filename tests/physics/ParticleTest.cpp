/*
 * Checks what a water particle takes from the SPH settings when it is constructed, how explicit
 * properties replace those values, and what a field contact stores on the particle. The settings
 * live in a shared SPH instance, so the fixture puts back the ones the tests change.
 */
#include "physics/water/Particle.h"
#include "PhysicsFixture.h"
#include "physics/body/Constants.h"
#include "physics/water/SPH.h"

namespace
{

using math::Vec2;
using physics::Particle;

class ParticleTest : public testsupport::PhysicsTest
{
protected:
    // Runs after a failed assertion too, and before the base fixture is destroyed, so m_sim can
    // still be used.
    ~ParticleTest() override
    {
        physics::SPH& sph = *physics::SPH::GetInstance();
        sph.m_geometryFields->ResetToDefault();
        m_sim.m_defaultBodyFriction->ResetToDefault();
    }
};

TEST_F(ParticleTest, TheWaterSettingsGiveSizeMassAndMaterial)
{
    physics::SPH& sph = *physics::SPH::GetInstance();
    // Far from the 0.01 expected below, which shows that particles do not take the friction set
    // for bodies.
    m_sim.m_defaultBodyFriction = 0.9f;
    const struct
    {
        bool geometryFields;
        float size;
    } cases[] = {{false, 0.005f}, {true, 0.06f}};
    for (const auto& c : cases)
    {
        sph.m_geometryFields = c.geometryFields;
        const Particle particle(Vec2(1, 2), Vec2(3, 4));
        const std::string row = c.geometryFields ? "fields" : "no fields";
        EXPECT_EQ(physics::AbstractGeom::TYPE_PARTICLE, particle.GetType()) << row;
        EXPECT_EQ(Vec2(1, 2), particle.m_pos) << row;
        EXPECT_EQ(Vec2(3, 4), particle.m_vel) << row;
        EXPECT_FLOAT_EQ(c.size, particle.m_size) << row;
        // Equals pi * 0.05 * 0.05 in both rows, so the area does not follow m_size, which differs
        // between them.
        EXPECT_FLOAT_EQ(0.007853982f, particle.m_area) << row;
        EXPECT_FLOAT_EQ(0.007853982f, particle.m_mass) << row;
        EXPECT_FLOAT_EQ(0.007853982f, particle.m_inertia) << row;
        EXPECT_FLOAT_EQ(127.32395f, particle.m_massInv) << row;
        EXPECT_FLOAT_EQ(127.32395f, particle.m_inertiaInv) << row;
        EXPECT_FLOAT_EQ(0.01f, particle.GetFriction()) << row;
        EXPECT_EQ(0, particle.GetRestitution()) << row;
        EXPECT_TRUE(particle.m_neighbors.empty()) << row;
        EXPECT_TRUE(particle.m_geomContacts.empty()) << row;
        EXPECT_EQ(0, particle.m_lonelyTime) << row;
        EXPECT_EQ(0, particle.m_lambda) << row;
        const math::BoundingBox2 box = particle.GetBoundingBox();
        EXPECT_FLOAT_EQ(1 - c.size, box.min.x) << row;
        EXPECT_FLOAT_EQ(2 + c.size, box.max.y) << row;
        // Subtracting floats near 1 loses digits of a width as small as 0.01, hence the absolute
        // tolerance.
        EXPECT_NEAR(2 * c.size, box.max.x - box.min.x, 1e-6f) << row;
    }

    Particle particle(Vec2(0, 0), Vec2(0, 0));
    // The second argument sets the area, pi * 0.1 * 0.1 = 0.0314, and the third multiplies it into
    // the mass, 0.0628. The first becomes only the size.
    particle.SetSPHProperties(0.01f, 0.1f, 2, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(0.031415927f, particle.m_area);
    EXPECT_FLOAT_EQ(0.062831854f, particle.m_mass);
    EXPECT_FLOAT_EQ(1 / 0.062831854f, particle.m_inertiaInv);
    EXPECT_FLOAT_EQ(0.01f, particle.m_size);
    EXPECT_FLOAT_EQ(0.3f, particle.GetFriction());
    EXPECT_FLOAT_EQ(0.4f, particle.GetRestitution());
    // A zero density gives zero mass, whose inverse is expected to be infinite, not zero.
    particle.SetSPHProperties(0.01f, 0.1f, 0, 0.3f, 0.4f);
    EXPECT_EQ(math::Infinity(), particle.m_massInv);
}

TEST_F(ParticleTest, AFieldContactStandsTheWallAtTheInfluenceRadiusLessTheValue)
{
    const physics::SPH& sph = *physics::SPH::GetInstance();
    Particle particle(Vec2(0, 0), Vec2(0, 0));
    physics::AbstractBody body;
    // The expected distance is 0.1 - 0.03 = 0.07, and the stored normal is the given one reversed.
    // The second contact has value 0 and so keeps the full 0.1; it also has no body.
    sph.AddGeomContact(&particle, &body, Vec2(0, 1), 0.03f);
    sph.AddGeomContact(&particle, nullptr, Vec2(1, 0), 0);
    ASSERT_EQ(2u, particle.m_geomContacts.size());
    const physics::ParticleGeomContact& first = particle.m_geomContacts[0];
    EXPECT_EQ(&body, first.body);
    EXPECT_FLOAT_EQ(0.07f, first.dist);
    EXPECT_EQ(Vec2(0, -1), first.normal);
    EXPECT_EQ(Vec2(0, 0), first.grad);
    EXPECT_FLOAT_EQ(0.1f, particle.m_geomContacts[1].dist);
}

} // namespace
