/*
 * Sets up a particle with its position and velocity; its bounding box is a single point until
 * m_size is given a value.
 */
#include "physics/Particle.h"

namespace physics
{

Particle::Particle(const math::Vec2& position, const math::Vec2& velocity)
    : AbstractGeom(TYPE_PARTICLE), m_size(0)
{
    m_pos = position;
    m_vel = velocity;
}

Particle::~Particle() = default;

math::BoundingBox2 Particle::GetBoundingBox() const
{
    const math::Vec2 extent(m_size, m_size);
    return math::BoundingBox2(m_pos - extent, m_pos + extent);
}

} // namespace physics
