/*
 * Checks the water's neighbour search and its kernels, densities and forces against independent
 * calculations. The first group runs the grid search on its own and compares the lists it leaves
 * in the particles with known pairs or with a test of every pair. The second group recomputes
 * kernels, normalised densities and pair forces from closed formulas. Both rely on a particle's
 * own record being first in its list, and the expected values built on kMass hold for the default
 * radius.
 */
#include "WaterFixture.h"
#include "physics/water/SPH.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{

using math::Vec2;
using physics::Particle;
using physics::ParticlePtr;

const float kPi = 3.1415927f;
// Equals pi * 0.05 * 0.05, so expectations that use it need the default radius of 0.05.
const float kMass = 0.007853982f;

class NeighborTest : public testsupport::WaterTest
{
protected:
    // The search alone, over the world's particles.
    void Search()
    {
        // The search works on this list, so it is filled by hand here and emptied afterwards.
        // Densities and forces are not touched; the result stays in the particles' own neighbour
        // lists.
        m_sph.m_workParticles = m_sim.GetParticles();
        m_sph.FindNeighbors();
        m_sph.m_workParticles.clear();
    }

    // Reads the grid's statistics as text through the script variable; the number of occupied
    // cells comes first in it.
    std::string HashInfo() const
    {
        return script::ObjectToValue<util::String>(m_sph.FindVariable("hashInfo")->GetValue());
    }
};

TEST_F(NeighborTest, PairsWithinTheInfluenceRadiusListEachOtherAfterThemselves)
{
    const float h = 0.1f;
    // The limit is strict: a distance of exactly h is no pair. The diagonal pair is 0.085 apart
    // and the pair across zero 0.063, both under h = 0.1.
    const struct
    {
        const char* name;
        Vec2 a, b;
        bool neighbors;
    } cases[] = {
        {"exactly h apart", Vec2(0, 0), Vec2(h, 0), false},
        {"0.99 h apart", Vec2(0, 0), Vec2(0.99f * h, 0), true},
        {"diagonal, across cells", Vec2(0.19f, 0.19f), Vec2(0.25f, 0.25f), true},
        {"across zero", Vec2(-0.03f, -0.21f), Vec2(0.03f, -0.19f), true},
        {"far", Vec2(0, 0), Vec2(0.5f, 0), false},
    };
    for (const auto& row : cases)
    {
        const ParticlePtr a = AddParticle(row.a);
        const ParticlePtr b = AddParticle(row.b);
        Search();
        for (const ParticlePtr& p : {a, b})
        {
            const ParticlePtr& other = p == a ? b : a;
            ASSERT_EQ(row.neighbors ? 2u : 1u, p->m_neighbors.size()) << row.name;
            // A particle's own record has no real direction, so it carries the unit vector (1, 0)
            // in place of a division by a zero distance.
            const physics::ParticleNeighbor& own = p->m_neighbors[0];
            EXPECT_EQ(p.Get(), own.p) << row.name;
            EXPECT_EQ(0, own.dist) << row.name;
            EXPECT_EQ(Vec2(0, 0), own.offset) << row.name;
            EXPECT_EQ(Vec2(1, 0), own.dir) << row.name;
            if (!row.neighbors)
                continue;
            const physics::ParticleNeighbor& n = p->m_neighbors[1];
            const Vec2 offset = other->m_pos - p->m_pos;
            EXPECT_EQ(other.Get(), n.p) << row.name;
            EXPECT_FLOAT_EQ(offset.Length(), n.dist) << row.name;
            EXPECT_EQ(offset, n.offset) << row.name;
            EXPECT_TRUE(testsupport::Near(offset / offset.Length(), n.dir)) << row.name;
            // The search leaves the gradient at zero; the constraint setup fills it in later.
            EXPECT_EQ(Vec2(0, 0), n.grad) << row.name;
        }
        m_sim.ClearParticles();
    }
}

TEST_F(NeighborTest, CoincidentParticlesSeeEachOtherAHundredthOfTheRadiusApart)
{
    const ParticlePtr a = AddParticle(Vec2(1, 1));
    const ParticlePtr b = AddParticle(Vec2(1, 1));
    Search();
    ASSERT_EQ(2u, a->m_neighbors.size());
    ASSERT_EQ(2u, b->m_neighbors.size());
    const physics::ParticleNeighbor& ab = a->m_neighbors[1];
    const physics::ParticleNeighbor& ba = b->m_neighbors[1];
    // A hundredth of the radius is 0.05 / 100 = 0.0005. The first particle sees the second at +x
    // and the second sees the first at -x, so the two directions stay opposite as they would for a
    // real offset.
    EXPECT_FLOAT_EQ(0.0005f, ab.dist);
    EXPECT_FLOAT_EQ(0.0005f, ba.dist);
    EXPECT_EQ(Vec2(0.0005f, 0), ab.offset);
    EXPECT_EQ(Vec2(-0.0005f, 0), ba.offset);
    EXPECT_EQ(Vec2(1, 0), ab.dir);
    EXPECT_EQ(Vec2(-1, 0), ba.dir);
}

// Keys truncate toward zero, so the cells of index 0 are twice as wide; a cell narrower than h
// misses pairs two cells apart.
TEST_F(NeighborTest, CellKeysTruncateTowardZero)
{
    // A cell is bucketSize * h wide. At 2 that is 0.2: -0.19 and 0.19 both truncate to index 0,
    // and 0.21 goes to 1. At 0.5 it is 0.05: 0.04 gives 0 and 0.12 gives 2, so the pair is missed
    // although it is only 0.08 apart. At 1 the indices are 0 and 1, and the pair is found.
    const struct
    {
        const char* name;
        float bucketSize;
        std::vector<Vec2> positions;
        const char* elements;
        bool pairFound;
    } cases[] = {
        {"either side of zero", 2, {Vec2(-0.04f, 0), Vec2(0.04f, 0)}, "1", true},
        {"|x| < 0.2", 2, {Vec2(-0.19f, 0.3f), Vec2(0.19f, 0.3f)}, "1", false},
        {"beyond 0.2", 2, {Vec2(0.19f, 0), Vec2(0.21f, 0)}, "2", true},
        {"half-h cells", 0.5f, {Vec2(0.04f, 0.3f), Vec2(0.12f, 0.3f)}, "2", false},
        {"h cells", 1, {Vec2(0.04f, 0.3f), Vec2(0.12f, 0.3f)}, "2", true},
    };
    for (const auto& row : cases)
    {
        m_sph.m_bucketSize = row.bucketSize;
        std::vector<ParticlePtr> particles;
        for (const Vec2& position : row.positions)
            particles.push_back(AddParticle(position));
        Search();
        const std::string info = HashInfo();
        // Position 0 means that the text begins with this line.
        EXPECT_EQ(0u, info.find("Number of elements:  " + std::string(row.elements) + "\n"))
            << row.name << ": " << info;
        EXPECT_EQ(row.pairFound ? 2u : 1u, particles[0]->m_neighbors.size()) << row.name;
        m_sim.ClearParticles();
    }
}

// The grid must find exactly the pairs a test of every pair finds, whatever the cell size.
TEST_F(NeighborTest, TheGridFindsWhatABruteForceSearchFinds)
{
    // The fixed seed gives the same clouds on each run, so a failure can be repeated.
    std::mt19937 random(20261215);
    // The square is 1.2 wide and spans zero on both axes. 300 particles in it have about 300 /
    // 1.44 * pi * 0.01, or 6.5, neighbours each.
    std::uniform_real_distribution<float> coordinate(-0.6f, 0.6f);
    // No size below 1, since cells narrower than h miss pairs.
    const float bucketSizes[] = {1, 1.5f, 2, 5};
    for (float bucketSize : bucketSizes)
        for (int cloud = 0; cloud < 3; ++cloud)
        {
            const std::string row =
                "bucketSize " + std::to_string(bucketSize) + ", cloud " + std::to_string(cloud);
            m_sph.m_bucketSize = bucketSize;
            std::vector<ParticlePtr> particles;
            for (int i = 0; i < 300; ++i)
                particles.push_back(AddParticle(Vec2(coordinate(random), coordinate(random))));
            // A coincident pair and a pair on a cell boundary.
            particles.push_back(AddParticle(particles[0]->m_pos));
            // Two cells from zero: at bucketSize 1.5 the cells are 0.15 wide, the boundary is at
            // 0.3 and the partner below it at 0.29.
            particles.push_back(AddParticle(Vec2(0.2f * bucketSize, 0)));
            particles.push_back(AddParticle(Vec2(0.2f * bucketSize - 0.01f, 0)));
            Search();
            const float h2 = 0.1f * 0.1f;
            for (const ParticlePtr& p : particles)
            {
                std::vector<Particle*> expected;
                // The same strict limit as in the grid. The coincident pair has distance 0 here
                // and so counts as well.
                for (const ParticlePtr& q : particles)
                    if (q != p && (q->m_pos - p->m_pos).SqrLength() < h2)
                        expected.push_back(q.Get());
                std::vector<Particle*> found = NeighborsOf(*p);
                ASSERT_FALSE(found.empty()) << row;
                ASSERT_EQ(p.Get(), found[0]) << row;
                found.erase(found.begin());
                // The two searches meet the neighbours in different orders, so both lists are
                // sorted by address. As they are not sets, a neighbour listed twice still fails
                // the comparison.
                std::sort(found.begin(), found.end());
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(expected, found) << row;
            }
            m_sim.ClearParticles();
        }
}

// A far or NaN coordinate must not reach the integer conversion unclamped.
TEST_F(NeighborTest, FarAndNaNParticlesDoNotUpsetTheGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = math::Infinity();
    for (const Vec2& position : {Vec2(nan, 0), Vec2(0, nan), Vec2(1e30f, -1e30f), Vec2(inf, inf),
                                 Vec2(-inf, 3e9f), Vec2(2e30f, -1e30f)})
        AddParticle(position);
    const ParticlePtr a = AddParticle(Vec2(0, 0));
    const ParticlePtr b = AddParticle(Vec2(0.05f, 0));
    Search();
    // NaN goes to index 0, far coordinates to the edge of the clamped range.
    EXPECT_EQ(0u, HashInfo().find("Number of elements:  4\n")) << HashInfo();
    // The two NaN particles share the cell of a and b, but a comparison with a NaN distance is
    // false, so they join no list.
    EXPECT_EQ(2u, a->m_neighbors.size());
    EXPECT_EQ(b.Get(), a->m_neighbors[1].p);
    for (const ParticlePtr& p : m_sim.GetParticles())
        if (p != a && p != b)
        {
            // The particles at 1e30 and 2e30 are clamped into the same cell, yet their real
            // distance keeps them from being neighbours.
            EXPECT_EQ(1u, p->m_neighbors.size()) << testsupport::Show(p->m_pos);
        }
    UpdateWater();
    m_sim.FlushBadStuff();
    // Left are a, b and the two particles at 1e30 and 2e30, whose coordinates are huge but finite.
    EXPECT_EQ(4u, m_sim.GetParticleCount()) << "the NaN and infinite ones are gone";
}

class KernelTest : public testsupport::WaterTest
{
};

TEST_F(KernelTest, TheKernelsAreTheStandardFormulas)
{
    const struct
    {
        const char* name;
        float radius, multiplier;
    } settings[] = {{"defaults", 0.05f, 1}, {"radius 0.2, multiplier 3", 0.2f, 3}};
    for (const auto& s : settings)
    {
        m_sph.m_radius = s.radius;
        m_sph.m_kernelMultiplier = s.multiplier;
        // No water update runs in this test, so the constants that depend on radius and multiplier
        // have to be refreshed by hand.
        physics::UpdateKernelConstants();
        const double h = 2.0 * s.radius;
        const double k = s.multiplier;
        // Covers the whole support, from the centre to the edge at r = h, where each of the
        // formulas is 0.
        for (double r : {0.0, 0.1 * h, 0.5 * h, 0.9 * h, h})
        {
            const std::string row = std::string(s.name) + ", r = " + std::to_string(r / h) + " h";
            const double poly6 =
                k * 315 / (64 * M_PI * std::pow(h, 9)) * std::pow(h * h - r * r, 3);
            const double spikyGrad = k * 45 / (M_PI * std::pow(h, 6)) * std::pow(h - r, 2);
            const double viscLap = k * 45 / (M_PI * std::pow(h, 6)) * (h - r);
            const double spiky2D = k * 10 / (M_PI * std::pow(h, 5)) * std::pow(h - r, 3);
            // Scaled by 1 + value: relative for large values such as poly6's 1567 at the centre,
            // absolute where the kernel falls to 0.
            const double tolerance = 1e-5;
            // Without the spiky setting the three functions come from different kernels: poly6 for
            // the value, the spiky kernel's slope for the gradient and the viscosity kernel for
            // the Laplacian.
            m_sph.m_spikyKernel = false;
            EXPECT_NEAR(poly6, m_sph.Kernel(float(r)), tolerance * (1 + poly6)) << row;
            EXPECT_NEAR(spikyGrad, m_sph.KernelGradient(float(r)), tolerance * (1 + spikyGrad))
                << row;
            EXPECT_NEAR(viscLap, m_sph.KernelLaplacian(float(r)), tolerance * (1 + viscLap)) << row;
            m_sph.m_spikyKernel = true;
            // With the spiky setting these are the true derivatives of the kernel: 10 * 3 = 30 and
            // 30 * 2 = 60. The gradient is given as a positive size, so its users must supply the
            // sign.
            const double spikyFirst = k * 30 / (M_PI * std::pow(h, 5)) * std::pow(h - r, 2);
            const double spikySecond = k * 60 / (M_PI * std::pow(h, 5)) * (h - r);
            EXPECT_NEAR(spiky2D, m_sph.Kernel(float(r)), tolerance * (1 + spiky2D)) << row;
            EXPECT_NEAR(spikyFirst, m_sph.KernelGradient(float(r)), tolerance * (1 + spikyFirst))
                << row;
            EXPECT_NEAR(spikySecond, m_sph.KernelLaplacian(float(r)), tolerance * (1 + spikySecond))
                << row;
        }
    }
}

TEST_F(KernelTest, ALoneParticleHasTheDensityOfItsOwnKernel)
{
    const ParticlePtr lone = AddParticle(Vec2(0, 0));
    // The densities are about 12.3 with poly6 and 2.5 with the spiky kernel. Normalising changes
    // neither: for a lone particle m * K(0) / rho is already 1.
    const struct
    {
        const char* name;
        bool spiky, normalize;
        float density;
    } cases[] = {
        {"poly6", false, true, kMass * 315 / (64 * kPi * 0.001f)},
        {"poly6, not normalised", false, false, kMass * 315 / (64 * kPi * 0.001f)},
        {"spiky", true, true, 2.5f},
        {"spiky, not normalised", true, false, 2.5f},
    };
    for (const auto& row : cases)
    {
        m_sph.m_spikyKernel = row.spiky;
        m_sph.m_kernelNormalize = row.normalize;
        // The same particle serves all the rows, so its force starts from zero in each.
        lone->m_force = Vec2(0, 0);
        UpdateWater();
        EXPECT_FLOAT_EQ(row.density, lone->m_density) << row.name;
        // At a density of 2.5 the pressure is 400 * 1.5 = 600.
        EXPECT_FLOAT_EQ(400 * (row.density - 1), lone->m_pressure) << row.name;
        EXPECT_EQ(Vec2(0, 0), lone->m_force) << row.name << ": no force on a lone particle";
    }
}

// Each density is divided by its neighbourhood's sum of m / rho K(r) over the densities as they
// stand: the particles before it in the list are normalised already.
TEST_F(KernelTest, NormalisationWorksInPlaceInListOrder)
{
    // Neighbours are a-b, b-c, b-d and c-d; a and c are exactly h apart and so are not. The uneven
    // neighbourhoods give the densities different values, without which normalising in another
    // order could go unnoticed.
    const ParticlePtr a = AddParticle(Vec2(0, 0));
    const ParticlePtr b = AddParticle(Vec2(0.06f, 0));
    const ParticlePtr c = AddParticle(Vec2(0.1f, 0));
    const ParticlePtr d = AddParticle(Vec2(0.13f, 0.02f));
    UpdateWater();

    const std::vector<ParticlePtr> list = {a, b, c, d};
    std::vector<double> raw, inPlace;
    // Rebuilds the densities before normalisation from the lists that the update left behind.
    for (const ParticlePtr& p : list)
    {
        double rho = 0;
        for (const physics::ParticleNeighbor& n : p->m_neighbors)
            rho += kMass * m_sph.Kernel(n.dist);
        raw.push_back(rho);
    }
    inPlace = raw;
    std::vector<double> fromRaw = raw;
    for (size_t i = 0; i < list.size(); ++i)
    {
        double sum = 0, rawSum = 0;
        for (const physics::ParticleNeighbor& n : list[i]->m_neighbors)
        {
            const size_t j = std::find_if(list.begin(), list.end(),
                                          [&n](const ParticlePtr& q) { return q.Get() == n.p; }) -
                             list.begin();
            // Reads inPlace, where the particles before i are normalised already, while rawSum
            // keeps to the untouched densities.
            sum += kMass / inPlace[j] * m_sph.Kernel(n.dist);
            rawSum += kMass / raw[j] * m_sph.Kernel(n.dist);
        }
        inPlace[i] /= sum;
        fromRaw[i] /= rawSum;
    }
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_NEAR(inPlace[i], list[i]->m_density, 1e-5 * inPlace[i]) << "particle " << i;
    // The last particle has b and c before it, so it shows the difference. A gap above 0.1 % is
    // far more than the tolerance of the check above and proves that the check can tell the two
    // orders apart.
    EXPECT_GT(std::fabs(fromRaw[3] - inPlace[3]), 1e-3 * inPlace[3])
        << "the order must matter here";
}

// Two particles at distance r along x with equal densities: each force term has a closed form.
TEST_F(KernelTest, PressureViscosityAndSurfaceForcesOfAPair)
{
    const float r = 0.05f;
    // The first rows switch on one term at a time; the last checks that the scaled terms add up.
    const struct
    {
        const char* name;
        float press, visc, tension;
        bool special;
    } cases[] = {
        {"pressure", 1, 0, 0, true},       {"pressure, plain form", 1, 0, 0, false},
        {"viscosity", 0, 1, 0, true},      {"surface tension", 0, 0, 1, true},
        {"all, scaled", 2, 3, 0.5f, true},
    };
    for (const auto& row : cases)
    {
        m_sph.m_pressMultiplier = row.press;
        m_sph.m_viscMultiplier = row.visc;
        m_sph.m_surfaceTension = row.tension;
        m_sph.m_specialPressure = row.special;
        const ParticlePtr a = AddParticle(Vec2(0, 0), Vec2(1, 0));
        const ParticlePtr b = AddParticle(Vec2(r, 0));
        const ParticlePtr held = AddParticle(Vec2(0, 1));
        const ParticlePtr heldNeighbor = AddParticle(Vec2(0.03f, 1), Vec2(1, 0));
        // The static particle must take no force itself but still act on its neighbour, which
        // would otherwise feel nothing.
        held->m_static = true;
        UpdateWater();

        const float rho = a->m_density;
        const float p = a->m_pressure;
        // The closed forms below use one density for both particles and hold only if the two are
        // equal.
        ASSERT_FLOAT_EQ(rho, b->m_density) << row.name;
        const float m = kMass;
        const float g = m_sph.KernelGradient(r);
        // For a pair of equal density and pressure the plain form is twice the special one.
        const float o = row.special ? p / (rho * rho) : 2 * p / (rho * rho);
        // On a, the offset to b is (r, 0); b's velocity difference is (-1, 0).
        const float pressure = -m * m * row.press * o * g * r;
        const float viscous = m * m * 0.5f * row.visc * m_sph.KernelLaplacian(r) * -1 / (rho * rho);
        const float surface = m * m * row.tension * g * r / rho;
        const float expected = pressure + viscous + surface;
        EXPECT_NEAR(expected, a->m_force.x, 1e-6f * (1 + std::fabs(expected))) << row.name;
        EXPECT_EQ(0, a->m_force.y) << row.name;
        // The forces of a pair are equal and opposite, so no momentum is made.
        EXPECT_NEAR(-a->m_force.x, b->m_force.x, 1e-6f * (1 + std::fabs(expected))) << row.name;
        EXPECT_EQ(Vec2(0, 0), held->m_force) << row.name << ": a static particle takes no force";
        EXPECT_NE(0, heldNeighbor->m_force.x) << row.name;
        EXPECT_EQ(0, a->m_torque) << row.name;
        m_sim.ClearParticles();
    }
}

} // namespace
