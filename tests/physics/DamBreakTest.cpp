#include "WaterFixture.h"
#include "physics/body/Plane.h"
#include "physics/collision/BroadPhase.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
// gravity: nothing leaves the box in 5 simulated seconds, the column falls and the water comes
// to rest.
// With its default stiffness the water's pressure force is stable only up to a step of about
// 1/150 s (at 0.01 it keeps the water boiling at about 0.3 m/s), so the scene runs at 150 Hz.
// Its viscosity barely reaches the thin upper layers, where particles meet at the edge of the
// kernel; on its own the water takes some 10 s to come to rest, so the air's drag is raised
// tenfold (a particle's speed then decays in 0.8 s) to let it settle within 5.
TEST_F(DamBreakTest, TheWaterStaysInTheBoxAndSettles)
{
    const float step = 1 / 150.0f;
    const int steps = 750;
    m_sim.m_timeDelta = step;
    m_sim.m_airFrictionLinear = 0.1f;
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

    const float margin = spacing;
    for (int i = 1; i <= steps; ++i)
    {
        m_sim.Step(true);
        m_sim.FlushBadStuff();
        if (i % 25 != 0)
            continue;
        ASSERT_EQ(2000u, m_sim.GetParticleCount()) << "step " << i;
        for (const physics::ParticlePtr& p : m_sim.GetParticles())
            ASSERT_TRUE(p->m_pos.x > -margin && p->m_pos.x < width + margin && p->m_pos.y > -margin)
                << "step " << i << ": " << testsupport::Show(p->m_pos);
    }
    EXPECT_LT(Top(), 0.85f * height) << "the column fell";
    EXPECT_LT(MeanSpeed(), 0.05) << "mean speed after 5 s";
}

// Scene loading adds all its water at once, which the broad phase sorts in one batch; the first
// step must find the water as it finds water added one particle per update. (Later steps are
// compared in the golden scenes: the order of the plane contacts follows the particles'
// addresses, which differ from run to run.)
TEST_F(DamBreakTest, WaterAddedAtOnceStepsAsWaterAddedOneByOne)
{
    struct Figures
    {
        float density;
        float pressure;
        size_t neighbors;
        size_t fieldContacts;
        bool operator==(const Figures& o) const
        {
            return density == o.density && pressure == o.pressure && neighbors == o.neighbors &&
                   fieldContacts == o.fieldContacts;
        }
    };
    const int count = 5000;
    const int columns = 100;
    const float spacing = m_sph.m_radius.Get();
    m_sph.m_geometryFields = true;
    const auto run = [&](bool oneByOne, size_t& contacts)
    {
        const physics::BodyPtr& world = m_sim.GetWorldBody();
        world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(0, 1, 0))));
        world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(1, 0, 0))));
        for (int i = 0; i < count; ++i)
        {
            AddParticle(
                Vec2(spacing * (0.5f + float(i % columns)), spacing * (0.5f + float(i / columns))));
            if (oneByOne)
                m_sim.GetBroadPhase()->Update();
        }
        m_sim.m_gravity = Vec2(0, -9.8f);
        m_sim.Step(true);
        contacts = m_sim.GetContacts().size();
        std::vector<Figures> figures;
        for (const physics::ParticlePtr& p : m_sim.GetParticles())
            figures.push_back(
                {p->m_density, p->m_pressure, p->m_neighbors.size(), p->m_geomContacts.size()});
        m_sim.Clear();
        return figures;
    };
    size_t contactsOneByOne = 0;
    size_t contactsAtOnce = 0;
    const std::vector<Figures> oneByOne = run(true, contactsOneByOne);
    const std::vector<Figures> atOnce = run(false, contactsAtOnce);
    ASSERT_EQ(oneByOne.size(), atOnce.size());
    size_t differing = 0;
    size_t fieldContacts = 0;
    for (size_t i = 0; i < atOnce.size(); ++i)
    {
        differing += oneByOne[i] == atOnce[i] ? 0 : 1;
        fieldContacts += atOnce[i].fieldContacts;
    }
    EXPECT_EQ(0u, differing) << "of " << atOnce.size() << " particles";
    EXPECT_EQ(contactsOneByOne, contactsAtOnce);
    EXPECT_GT(fieldContacts, size_t(columns)) << "the water rests on the floor and the wall";
}

} // namespace
