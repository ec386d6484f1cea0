/*
 * Supplies the neutral behaviour that entities inherit unless they override it, together with the
 * disc and square helpers for marker figures.
 */
#include "app/Entity.h"

#include "app/Chain.h"
#include "app/EnergyTotals.h"
#include "physics/body/Geom.h"

namespace app
{

uint32_t Entity::s_entityCount = 0;

Entity::Entity()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()), m_selected(false),
      m_highlighted(false), m_zDepth(math::REAL_INFINITY), m_entityID(s_entityCount++)
{
}

Entity::~Entity() = default;

void Entity::Update(math::real) {}

bool Entity::IsAlive() const
{
    return true;
}

void Entity::AddEnergy(EnergyTotals&) const {}

bool Entity::IntersectsBox(const math::BoundingBox2& box) const
{
    return math::BoundingBox2::Intersects(CalcAABB(), box);
}

void Entity::SetZDepth(math::real depth)
{
    m_zDepth = depth;
}

bool Entity::DiscContains(const math::Vec2& center, math::real radius, const math::Vec2& point)
{
    // Comparing squares saves the root. The rim is outside: radius 5 and offset (3, 4) give 25 <
    // 25.
    return (point - center).SqrLength() < radius * radius;
}

bool Entity::IsDiscInside(const math::Vec2& center, math::real radius, const physics::Geom& shape)
{
    return shape.Distance(center) < -radius;
}

math::BoundingBox2 Entity::SquareAround(const math::Vec2& center, math::real halfSide)
{
    const math::Vec2 extent(halfSide, halfSide);
    return math::BoundingBox2(center - extent, center + extent);
}

} // namespace app
