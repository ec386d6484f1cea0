#include "WaterFixture.h"
#include "physics/Plane.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

using math::Vec2;

class DamBreakTest : public testsupport::WaterTest
{
protected:
    double MeanSpeed() const
    {
        double sum = 0;
        for (const physics::ParticlePtr& p : m_sim.GetParticles())
            sum += p->m_vel.Length();
        return sum / double(m_sim.GetParticleCount());
    }

    float Top() const
    {
        float top = -math::Infinity();
        for (const physics::ParticlePtr& p : m_sim.GetParticles())
            top = std::max(top, p->m_pos.y);
        return top;
    }
};

// A column of 2000 particles, 4 high, at the left of a box of three planes collapses under
// gravity: nothing leaves the box in 5 simulated seconds, the column falls and its motion dies
// down. With the default settings the water keeps a jitter of about 0.5 m/s on average rather
// than coming to rest.
TEST_F(DamBreakTest, TheWaterStaysInTheBoxAndSettles)
{
    const float spacing = m_sph.m_radius.Get();
    const int columns = 25;
    const float width = 2 * columns * spacing;
    const physics::BodyPtr& world = m_sim.GetWorldBody();
    world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(0, 1, 0))));
    world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(1, 0, 0))));
    world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(-1, 0, width))));
    for (int i = 0; i < 2000; ++i)
        AddParticle(
            Vec2(spacing * (0.5f + float(i % columns)), spacing * (0.5f + float(i / columns))));
    m_sim.m_gravity = Vec2(0, -9.8f);
    const float height = Top();

    const float margin = 2 * spacing;
    double peakSpeed = 0;
    for (int step = 1; step <= 500; ++step)
    {
        m_sim.Step(true);
        m_sim.FlushBadStuff();
        if (step % 25 != 0)
            continue;
        ASSERT_EQ(2000u, m_sim.GetParticleCount()) << "step " << step;
        for (const physics::ParticlePtr& p : m_sim.GetParticles())
            ASSERT_TRUE(p->m_pos.x > -margin && p->m_pos.x < width + margin && p->m_pos.y > -margin)
                << "step " << step << ": " << testsupport::Show(p->m_pos);
        peakSpeed = std::max(peakSpeed, MeanSpeed());
    }
    EXPECT_LT(Top(), 0.85f * height) << "the column fell";
    EXPECT_LT(MeanSpeed(), 0.75) << "mean speed after 5 s";
    EXPECT_LT(MeanSpeed(), 0.6 * peakSpeed) << "the collapse died down";
}

} // namespace
