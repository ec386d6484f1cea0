/*
 * Treats the pen as an axis-aligned square centred on the pin point, and derives the hit test and
 * the containment test from the box CalcAABB returns. That box starts from GetPos, so it moves
 * with the shape the pen hangs on.
 */
#include "app/LaserPenEntity.h"

#include <limits>

namespace app
{

LaserPenEntity::LaserPenEntity(math::real size)
    : HookEntity(size), m_fadeDist(script::CreateAttrib(this, "fadeDist", 25.0f)),
      m_velocity(script::CreateAttrib(this, "velocity", std::numeric_limits<float>::infinity()))
{
    SetReflectedName("laserPen");
}

LaserPenEntity::~LaserPenEntity() = default;

void LaserPenEntity::Draw(const EntityDrawInfo&) {}

bool LaserPenEntity::IntersectsLines(const physics::PolygonMesh::SegmentList&) const
{
    return false;
}

EntityPtr LaserPenEntity::Clone() const
{
    // The size goes in through the constructor and CopyProperties brings the settings. The copy
    // needs a SetGeom call before it has a position.
    const util::SharedPtr<LaserPenEntity> copy(new LaserPenEntity(m_size.Get()));
    copy->CopyProperties(this);
    return copy;
}

bool LaserPenEntity::HitTest(const math::Vec2& point) const
{
    const math::BoundingBox2 box = CalcAABB();
    // The edges count as hits: a pen of size 2 at (5, 5) covers 4 to 6 on both axes, so x = 6
    // still strikes.
    return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
           point.y <= box.max.y;
}

bool LaserPenEntity::IsInsideShape(const physics::Geom& shape) const
{
    const math::BoundingBox2 box = CalcAABB();
    const math::Vec2 corners[4] = {box.min, math::Vec2(box.max.x, box.min.y), box.max,
                                   math::Vec2(box.min.x, box.max.y)};
    for (const math::Vec2& corner : corners)
        if (!shape.IsInside(corner))
            return false;
    return true;
}

math::BoundingBox2 LaserPenEntity::CalcAABB() const
{
    return SquareAround(GetPos(), m_size.Get() / 2);
}

} // namespace app
