#include "physics/water/Particle.h"

#include "physics/body/Constants.h"
#include "physics/water/SPH.h"

namespace physics
{

Particle::Particle(const math::Vec2& position, const math::Vec2& velocity)
    : AbstractGeom(TYPE_PARTICLE), m_size(0), m_density(0), m_pressure(0), m_lonelyTime(0),
      m_rightSide(0), m_invDiag(0), m_lambda(0)
{
    m_pos = position;
    m_vel = velocity;
    const SPH& sph = *SPH::GetInstance();
    const math::real radius = sph.m_radius.Get();
    const math::real size = sph.m_geometryFields.Get()
                                ? radius * sph.m_influence.Get() * sph.m_geomFieldOffset.Get()
                                : radius * 0.1f;
    SetSPHProperties(size, radius, sph.m_density.Get(), sph.m_friction.Get(),
                     sph.m_restitution.Get());
}

Particle::~Particle() = default;

math::BoundingBox2 Particle::GetBoundingBox() const
{
    const math::Vec2 extent(m_size, m_size);
    return math::BoundingBox2(m_pos - extent, m_pos + extent);
}

void Particle::SetSPHProperties(math::real size, math::real radius, math::real density,
                                math::real friction, math::real restitution)
{
    m_area = kPi * math::Sqr(radius);
    m_mass = m_inertia = m_area * density;
    m_massInv = m_inertiaInv = 1 / m_mass;
    m_size = size;
    SetFriction(friction);
    SetRestitution(restitution);
}

} // namespace physics
