/*
 * Presents a half-plane as an entity; being unbounded, it offers no points and lies inside no
 * shape.
 */
#include "app/PlaneEntity.h"

namespace app
{

PlaneEntity::PlaneEntity(const util::SharedPtr<physics::Plane>& plane)
    : GeomEntity(plane), m_plane(plane)
{
    SetReflectedName("plane");
    // 127 is 1111111 in binary, one bit for each of the seven layers.
    m_plane->SetCollideSet(127);
}

PlaneEntity::~PlaneEntity() = default;

bool PlaneEntity::IsInsideShape(const physics::Geom&) const
{
    return false;
}

void PlaneEntity::AddPoints(math::Vec2List&) const {}

} // namespace app
