#include "physics/body/Constants.h"
#include "physics/water/Particle.h"
#include "physics/water/SPH.h"
#include "physics/water/WaterSettings.h"
#include "util/HashMap_Closed.h"
#include "util/Profiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace physics
{

namespace
{

using NeighborGrid = util::HashMap_Closed<math::Vec2i, ParticleCell>;

// The kernel support radius h and the coefficients c0, c1, c2 as last computed.
math::real s_kernelRadius = 0;
math::real s_spikyNorm = -1;
math::real s_viscNorm = -1;
math::real s_poly6Norm = -1;

// Cleared by every search; its table stays for the next.
NeighborGrid s_neighborGrid;

// Cell indices stay this far inside the integer range, with room for the neighbour offsets.
const math::real kMaxCellIndex = 1e9f;

// The half neighbourhood: every pair of adjacent cells is visited once.
const math::Vec2i kCellOffsets[] = {{0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// Truncated toward zero, so the cells of index 0 are twice as wide. A far or NaN coordinate
// is held in range: converting it as it is would be undefined.
int CellIndex(math::real coordinate, math::real cell)
{
    const math::real index = coordinate / cell;
    if (!(index == index))
        return 0;
    return int(std::max(-kMaxCellIndex, std::min(kMaxCellIndex, index)));
}

math::Vec2 Direction(const math::Vec2& offset, math::real d2)
{
    if (std::fabs(d2) < kLengthEpsilon)
        return math::Vec2(1, 0);
    return offset / std::sqrt(d2);
}

ParticleNeighbor OwnRecord(Particle* particle)
{
    return ParticleNeighbor{particle, 0, math::Vec2(0, 0), math::Vec2(1, 0), math::Vec2(0, 0)};
}

util::String HashInfo(const NeighborGrid& grid)
{
    const uint32_t buckets = grid.GetNumBuckets();
    const int fill =
        buckets ? int(std::floor(double(grid.size()) * 100 / double(buckets) + 0.5)) : 0;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Number of elements:  %u\nNumber of buckets:  %u\nFill: %d%%\n"
                  "Longest chain: %d\n",
                  unsigned(grid.size()), unsigned(buckets), fill, int(grid.GetMaxProbe()));
    return text;
}

} // namespace

// The powers in double precision; 201.06194 is 64 pi.
void UpdateKernelConstants()
{
    const WaterSettings& water = g_waterSettings;
    const math::real h = water.radius * water.influence;
    const math::real k = water.kernelMultiplier;
    s_kernelRadius = h;
    s_spikyNorm = 10 * k / (math::real(std::pow(double(h), 5)) * kPi);
    s_poly6Norm = k / (math::real(std::pow(double(h), 9)) * 201.06194f);
    s_viscNorm = k / (math::real(std::pow(double(h), 6)) * kPi);
}

// Poly6 for values, the spiky gradient and the viscosity Laplacian; with "spikyKernel" the
// two-dimensional spiky kernel and its derivatives.
math::real SPH::Kernel(math::real r) const
{
    const math::real h = s_kernelRadius;
    if (m_spikyKernel.Get())
        return s_spikyNorm * (h - r) * (h - r) * (h - r);
    const math::real q = h * h - r * r;
    return 315 * s_poly6Norm * q * q * q;
}

math::real SPH::KernelGradient(math::real r) const
{
    const math::real h = s_kernelRadius;
    if (m_spikyKernel.Get())
        return 3 * s_spikyNorm * (h - r) * (h - r);
    return 45 * s_viscNorm * (h - r) * (h - r);
}

math::real SPH::KernelLaplacian(math::real r) const
{
    const math::real h = s_kernelRadius;
    if (m_spikyKernel.Get())
        return 6 * s_spikyNorm * (h - r);
    return 45 * s_viscNorm * (h - r);
}

void SPH::ReleaseNeighborGrid()
{
    NeighborGrid().swap(s_neighborGrid);
}

void SPH::FindNeighbors()
{
    const util::ProfileScope scope("FindNeighbors");
    const math::real h = GetInfluenceRadius();
    const math::real h2 = h * h;
    for (const ParticlePtr& particle : m_workParticles)
    {
        particle->m_neighbors.clear();
        particle->m_neighbors.push_back(OwnRecord(particle.Get()));
    }
    NeighborGrid& grid = s_neighborGrid;
    grid.clear();
    {
        const util::ProfileScope hashing("Hashing particles");
        const math::real cell = m_bucketSize.Get() * h;
        for (const ParticlePtr& particle : m_workParticles)
        {
            const math::Vec2 p = particle->m_pos;
            grid[math::Vec2i(CellIndex(p.x, cell), CellIndex(p.y, cell))].push_back(particle.Get());
        }
    }
    {
        const util::ProfileScope building("Building neighbor lists");
        for (const NeighborGrid::Entry& entry : grid)
            for (const math::Vec2i& offset : kCellOffsets)
            {
                const NeighborGrid::const_iterator other = grid.find(entry.first + offset);
                if (other != grid.end())
                    AddNeighborPairs(entry.second, other->second, h2);
            }
    }
    SetMember("hashInfo", HashInfo(grid));
}

// Coincident centres are moved apart along x by a hundredth of the radius, so each sees the
// other in a definite direction.
void AddNeighborPairs(const ParticleCell& a, const ParticleCell& b, math::real h2)
{
    if (a.empty())
        return;
    const math::real separation = 0.01f * g_waterSettings.radius;
    const bool sameCell = &a == &b;
    for (size_t i = 0; i < a.size(); ++i)
    {
        Particle* pa = a[i];
        for (size_t j = sameCell ? i + 1 : 0; j < b.size(); ++j)
        {
            Particle* pb = b[j];
            math::Vec2 offset = pb->m_pos - pa->m_pos;
            math::real d2 = offset.SqrLength();
            if (!(h2 > d2))
                continue;
            math::real r = std::sqrt(d2);
            if (std::fabs(r) < kLengthEpsilon)
            {
                r = separation;
                offset = math::Vec2(r, 0);
                d2 = r * r;
            }
            pa->m_neighbors.push_back(
                ParticleNeighbor{pb, r, offset, Direction(offset, d2), math::Vec2(0, 0)});
            pb->m_neighbors.push_back(
                ParticleNeighbor{pa, r, -offset, Direction(-offset, d2), math::Vec2(0, 0)});
        }
    }
}

// With normalisation a particle's density is divided by its neighbourhood's kernel sum of
// m / rho, taken over densities as they stand: earlier particles are normalised already.
void SPH::CalcDensityPressure()
{
    UpdateKernelConstants();
    const math::real soundSpeed = m_soundSpeed.Get();
    const math::real c2 = soundSpeed * soundSpeed;
    const math::real m = s_particleMass;
    for (const ParticlePtr& particle : m_workParticles)
    {
        math::real rho = 0;
        for (const ParticleNeighbor& neighbor : particle->m_neighbors)
            rho += m * Kernel(neighbor.dist);
        for (const ParticleGeomContact& contact : particle->m_geomContacts)
            rho += m * Kernel(contact.dist);
        particle->m_density = rho;
    }
    const bool normalize = m_kernelNormalize.Get();
    const math::real restDensity = m_density.Get();
    for (const ParticlePtr& particle : m_workParticles)
    {
        if (normalize)
        {
            math::real sum = 0;
            for (const ParticleNeighbor& neighbor : particle->m_neighbors)
                sum += m / neighbor.p->m_density * Kernel(neighbor.dist);
            particle->m_density /= sum;
        }
        particle->m_pressure = c2 * (particle->m_density - restDensity);
    }
}

void SPH::CalcSPHForces()
{
    const util::ProfileScope scope("CalcSPHForces");
    CalcDensityPressure();
    const bool special = m_specialPressure.Get();
    const math::real m = s_particleMass;
    const math::real pressureFactor = m_pressMultiplier.Get() * -m;
    const math::real viscosityFactor = m_viscMultiplier.Get() * m_viscosity.Get() * m;
    const math::real tensionFactor = m_surfaceTension.Get() * m;
    for (const ParticlePtr& particle : m_workParticles)
    {
        Particle& pi = *particle;
        math::Vec2 pressure(0, 0), surface(0, 0), viscous(0, 0);
        for (const ParticleNeighbor& neighbor : pi.m_neighbors)
        {
            const Particle& pj = *neighbor.p;
            const math::Vec2 gradient = KernelGradient(neighbor.dist) * neighbor.offset;
            const math::real o =
                special ? (pi.m_pressure + pj.m_pressure) / (2 * pi.m_density * pj.m_density)
                        : pi.m_pressure / (pi.m_density * pi.m_density) +
                              pj.m_pressure / (pj.m_density * pj.m_density);
            pressure = pressure + o * gradient;
            surface = surface + gradient / pj.m_density;
            viscous = viscous + KernelLaplacian(neighbor.dist) * (pj.m_vel - pi.m_vel) /
                                    (pi.m_density * pj.m_density);
        }
        const math::Vec2 force =
            m * (pressureFactor * pressure + viscosityFactor * viscous + tensionFactor * surface);
        if (pi.IsMovable())
            pi.m_force = pi.m_force + force;
    }
}

} // namespace physics
