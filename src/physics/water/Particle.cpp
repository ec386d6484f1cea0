/*
 * Sets up a water particle from the shared water settings and collects the shapes whose fields it
 * touches. The constructor sizes it through SetSPHProperties, which SPH::UpdateMaterial calls
 * again in later steps.
 */
#include "physics/water/Particle.h"

#include "physics/body/Constants.h"
#include "physics/water/WaterSettings.h"

namespace physics
{

Particle::Particle(const math::Vec2& position, const math::Vec2& velocity)
    : AbstractGeom(TYPE_PARTICLE), m_size(0), m_density(0), m_pressure(0), m_lonelyTime(0),
      m_rightSide(0), m_invDiag(0), m_lambda(0)
{
    m_pos = position;
    m_vel = velocity;
    const WaterSettings& water = g_waterSettings;
    const math::real radius = water.radius;
    // Radius 0.1, influence 4 and offset 0.5 give 0.2 with geometry fields, 0.01 without.
    // SPH::UpdateMaterial repeats this formula, so change both together.
    const math::real size =
        water.geometryFields ? radius * water.influence * water.geomFieldOffset : radius * 0.1f;
    SetSPHProperties(size, radius, water.density, water.friction, water.restitution);
}

void Particle::AddGeomContact(AbstractBody* body, const math::Vec2& normal, math::real distance)
{
    // The gradient stays zero until SPH::InitConstraint fills it in.
    const ParticleGeomContact contact = {body, distance, -normal, math::Vec2(0, 0)};
    m_geomContacts.push_back(contact);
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
    // Radius and density must be non-zero here, or the inverses are not finite.
    m_massInv = m_inertiaInv = 1 / m_mass;
    m_size = size;
    SetFriction(friction);
    SetRestitution(restitution);
}

} // namespace physics
