/*
 * Answers the geometric queries on an oriented rectangle from a cached world-space box. The local
 * box holds the shape in its own frame, and SetTransform derives the world box from it, so a
 * change to either the pose or the local box has to reach both. Point queries share OffsetsOf,
 * which turns a world point into signed overshoots per axis; Distance and Normal pick the same
 * corner, face or interior case from them, and ClosestSurfacePoint combines the two.
 */
#include "physics/body/Box.h"

#include "physics/body/Constants.h"

#include <cmath>

namespace physics
{

namespace
{

// Turns a direction without moving it; a point also needs the translation added, as SetTransform
// does for the centre.
math::Vec2 Rotated(const Transform& t, const math::Vec2& v)
{
    return math::Vec2(t.cos * v.x - t.sin * v.y, t.sin * v.x + t.cos * v.y);
}

// Zero counts as positive, so a point on a centre line still gets a full-length side normal.
math::real Sign(math::real q)
{
    return q < 0 ? -1.0f : 1.0f;
}

} // namespace

Box::Box(const math::Vec2& size, const math::Vec2& position) : FiniteGeom(TYPE_BOX)
{
    m_localBox.center = math::Vec2(0, 0);
    m_localBox.axis1 = math::Vec2(1, 0);
    m_localBox.axis2 = math::Vec2(0, 1);
    m_localBox.halfExtents = size * 0.5f;
    // The local box must be complete by now, since SetTransform derives the world box from it.
    SetTransform(Transform(1, 0, position.x, position.y), 0);
}

Box::~Box() = default;

util::SharedPtr<Box> Box::Clone() const
{
    // The unit size only satisfies the constructor; both boxes are overwritten next.
    const util::SharedPtr<Box> copy(new Box(math::Vec2(1, 1), math::Vec2(0, 0)));
    copy->m_localBox = m_localBox;
    copy->m_worldBox = m_worldBox;
    copy->CopyProperties(this);
    return copy;
}

void Box::SetLocalBox(const math::OBB2D& box)
{
    m_localBox = box;
    const Transform pose = GetWorldTransform();
    // The pose is unchanged; setting it again rederives the world box from the new local one.
    SetTransform(pose, GetAngle());
}

void Box::SetHalfExtents(const math::Vec2& halfExtents)
{
    // Half extents are lengths along the box's own axes, so no pose can alter them and both copies
    // take the same value.
    m_localBox.halfExtents = halfExtents;
    m_worldBox.halfExtents = halfExtents;
}

void Box::SetTransform(const Transform& transform, math::real angle)
{
    Geom::SetTransform(transform, angle);
    m_worldBox.center =
        Rotated(transform, m_localBox.center) + math::Vec2(transform.tx, transform.ty);
    m_worldBox.axis1 = Rotated(transform, m_localBox.axis1);
    m_worldBox.axis2 = Rotated(transform, m_localBox.axis2);
    m_worldBox.halfExtents = m_localBox.halfExtents;
}

math::BoundingBox2 Box::GetBoundingBox() const
{
    const math::Vec2 u = m_worldBox.halfExtents.x * m_worldBox.axis1;
    const math::Vec2 v = m_worldBox.halfExtents.y * m_worldBox.axis2;
    const math::Vec2& c = m_worldBox.center;
    math::BoundingBox2 box;
    // All four corners are needed because the axes may be turned: half extents 2 and 1 after a
    // quarter turn span 1 in x and 2 in y.
    box.Add(c - u - v);
    box.Add(c + u - v);
    box.Add(c + u + v);
    box.Add(c - u + v);
    return box;
}

Box::Offsets Box::OffsetsOf(const math::Vec2& p) const
{
    const math::Vec2 d = p - m_worldBox.center;
    Offsets o;
    o.q[0] = math::Dot(d, m_worldBox.axis1);
    o.q[1] = math::Dot(d, m_worldBox.axis2);
    // Negative within the half extent, 0 on the border. With half extents 2 and 1 and no rotation,
    // an offset of (3, 0.5) gives e = (1, -0.5).
    o.e[0] = std::fabs(o.q[0]) - m_worldBox.halfExtents.x;
    o.e[1] = std::fabs(o.q[1]) - m_worldBox.halfExtents.y;
    return o;
}

bool Box::IsInside(const math::Vec2& p) const
{
    const Offsets o = OffsetsOf(p);
    return o.e[0] <= 0 && o.e[1] <= 0;
}

math::real Box::Distance(const math::Vec2& p) const
{
    const Offsets o = OffsetsOf(p);
    // Past both extents the nearest point is a corner: overshoots 3 and 4 give 5.
    if (o.e[0] > 0 && o.e[1] > 0)
        return std::sqrt(o.e[0] * o.e[0] + o.e[1] * o.e[1]);
    if (o.e[0] > 0)
        return o.e[0];
    if (o.e[1] > 0)
        return o.e[1];
    // Inside, both values are at most 0 and the larger belongs to the nearest side, so the result
    // is minus the depth.
    return o.e[0] >= o.e[1] ? o.e[0] : o.e[1];
}

// Off a corner the normal points away from the corner; inside, out of the nearest side,
// axis 1 winning a tie.
math::Vec2 Box::Normal(const math::Vec2& p) const
{
    const Offsets o = OffsetsOf(p);
    const math::Vec2 side0 = Sign(o.q[0]) * m_worldBox.axis1;
    const math::Vec2 side1 = Sign(o.q[1]) * m_worldBox.axis2;
    if (o.e[0] > 0 && o.e[1] > 0)
    {
        const math::Vec2 corner =
            m_worldBox.center + m_worldBox.halfExtents.x * side0 + m_worldBox.halfExtents.y * side1;
        return math::Normalized(p - corner);
    }
    if (o.e[0] > 0)
        return side0;
    if (o.e[1] > 0)
        return side1;
    return o.e[0] > o.e[1] ? side0 : side1;
}

math::real Box::Area() const
{
    return (2 * m_localBox.halfExtents.x) * (2 * m_localBox.halfExtents.y);
}

math::real Box::InertiaSansMass() const
{
    // Per unit mass, about the box's centre: a 4 by 2 box gives (16 + 4) / 12.
    return (math::Sqr(2 * m_localBox.halfExtents.x) + math::Sqr(2 * m_localBox.halfExtents.y)) / 12;
}

math::Vec2 Box::ClosestSurfacePoint(const math::Vec2& p) const
{
    // Works from both sides because the distance is negative inside: with half extents 2 and 1,
    // (1.5, 0) has distance -0.5 and normal (1, 0), giving (2, 0).
    return p - Distance(p) * Normal(p);
}

// Each axis offers the face it enters and the face it leaves; strict tests keep the nearest
// face and, of equal ones, the first in this order.
bool Box::Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t, math::Vec2& normal) const
{
    const math::Vec2 rel = origin - m_worldBox.center;
    const math::Vec2 axes[2] = {m_worldBox.axis1, m_worldBox.axis2};
    const math::real h[2] = {m_worldBox.halfExtents.x, m_worldBox.halfExtents.y};
    const math::real q[2] = {math::Dot(rel, axes[0]), math::Dot(rel, axes[1])};
    const math::real w[2] = {math::Dot(direction, axes[0]), math::Dot(direction, axes[1])};
    bool hit = false;
    for (int k = 0; k < 2; ++k)
    {
        // A ray nearly parallel to these faces would divide by almost zero; the other axis still
        // tests it.
        if (std::fabs(w[k]) < kLengthEpsilon)
            continue;
        const int m = 1 - k;
        const math::real candidates[2] = {(-h[k] - q[k]) / w[k], (h[k] - q[k]) / w[k]};
        const math::Vec2 normals[2] = {-axes[k], axes[k]};
        for (int i = 0; i < 2; ++i)
        {
            const math::real s = candidates[i];
            // On entry t is the search limit, and each hit lowers it, so a farther face fails s <
            // t. From (-5, 0) along (1, 0) with half extents 2 and 1, the candidates are 3 and 7,
            // and 3 stays. From inside, the entry face is negative and the exit face is hit.
            if (s > 0 && s < t && std::fabs(q[m] + s * w[m]) < h[m])
            {
                t = s;
                normal = normals[i];
                hit = true;
            }
        }
    }
    return hit;
}

math::Vec3 Box::GetBoundingCircle() const
{
    const math::Vec2& c = m_worldBox.center;
    return math::Vec3(c.x, c.y, m_worldBox.halfExtents.Length());
}

void Box::GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const
{
    math::Vec2List& contour = KeepFirstContour(out);
    const math::real h0 = m_worldBox.halfExtents.x;
    const math::real h1 = m_worldBox.halfExtents.y;
    const math::Vec2 corners[4] = {math::Vec2(-h0, -h1), math::Vec2(h0, -h1), math::Vec2(h0, h1),
                                   math::Vec2(-h0, h1)};
    // j stops at 31/32 of a side, so each corner appears once, as the start of the next side.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 32; ++j)
            contour.push_back(math::Lerp(corners[i], corners[(i + 1) % 4], j * 0.03125f));
    const math::Vec2& a0 = m_worldBox.axis1;
    const math::Vec2& a1 = m_worldBox.axis2;
    const math::Vec2& c = m_worldBox.center;
    // The contour is centred and axis-aligned; the columns carry the world axes and centre that
    // place it.
    transform(0, 0) = a0.x;
    transform(0, 1) = a1.x;
    transform(0, 2) = c.x;
    transform(1, 0) = a0.y;
    transform(1, 1) = a1.y;
    transform(1, 2) = c.y;
}

} // namespace physics
