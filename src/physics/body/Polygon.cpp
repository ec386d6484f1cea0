/*
 * Places a polygon mesh in the world and answers the shape queries through it. Mesh points pass
 * through m_rotation and m_scale first and the shape's transform second; SetTransform folds both
 * into m_world and its inverse. Inside, distance and normal queries carry the point into the
 * mesh's frame, while vertices, edges and bounds are carried out into the world on first use and
 * kept until their bit in m_stale is set. Const queries therefore write to the object, which is
 * why Precalc has to come before queries from several threads.
 */
#include "physics/body/Polygon.h"

#include "geom/Intersection.h"
#include "physics/body/Constants.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "util/Assert.h"

#include <algorithm>
#include <cmath>

namespace physics
{

using math::Mat2;
using math::Mat3;
using math::real;
using math::Vec2;

namespace
{

// Uses the stored cosine and sine directly, so no angle has to be evaluated.
Mat2 RotationOf(const Transform& t)
{
    return math::RotationMatrix(Vec2(t.cos, t.sin));
}

// A singular shape matrix would leave the world matrix without an inverse.
void CheckInvertible(const Mat2& m)
{
    const real det = math::Determinant(m);
    DATA_ASSERT(det != 0);
}

void ReverseContours(geom::SurfaceList& surfaces)
{
    for (math::Vec2List& contour : surfaces)
        std::reverse(contour.begin(), contour.end());
}

} // namespace

Polygon::Polygon(const PolygonMeshPtr& mesh, const Vec2& offset)
    : FiniteGeom(TYPE_POLYGON), m_mesh(mesh), m_scale(1), m_circleRadius(-1), m_stale(STALE_ALL)
{
    m_obb.center = m_obb.axis1 = m_obb.axis2 = m_obb.halfExtents = Vec2();
    const Vec2 start = m_mesh->GetCenter() + offset;
    // SetTransform reads the shape matrix through GetMatrix, so m_scale and m_rotation must be
    // initialised by now.
    SetTransform(Transform(1, 0, start.x, start.y), 0);
}

Polygon::~Polygon() = default;

PolygonPtr Polygon::Clone() const
{
    const PolygonPtr copy(new Polygon(m_mesh));
    copy->CopyProperties(this);
    copy->m_scale = m_scale;
    copy->m_rotation = m_rotation;
    return copy;
}

// The mirror of unequal factors cannot live in the rotation, so their outline gets a mesh
// of its own.
PolygonPtr Polygon::Scaled(real sx, real sy) const
{
    if (sx == 1 && sy == 1)
        return Clone();
    CheckInvertible(Mat2(sx, 0, 0, sy));
    const Mat2 r = RotationOf(GetWorldTransform());
    // The factors apply along the world axes, but the shape matrix acts before the transform's
    // rotation. Turning into the world, scaling and turning back gives a matrix that has the
    // wanted effect once the rotation is applied again.
    const Mat2 back = math::Transposed(r);
    if (std::fabs(sx) == std::fabs(sy))
    {
        // Equal magnitudes split into a positive scale and a pure mirror: (-2, 2) doubles m_scale
        // and puts diag(-1, 1) into the rotation, so the mesh can be shared with the copy.
        const Mat2 mirror(real(math::Sign(sx)), 0, 0, real(math::Sign(sy)));
        const Mat2 rotation = back * mirror * r * m_rotation;
        const real scale = std::fabs(sx) * m_scale;
        // Checked before the clone is made; the product of very small factors can reach a
        // determinant of 0 although each factor passed above.
        CheckInvertible(scale * rotation);
        const PolygonPtr copy = Clone();
        copy->m_scale = scale;
        copy->m_rotation = rotation;
        return copy;
    }
    // This already contains the current scale and rotation, so the new polygon starts from its
    // default shape matrix and must not be given m_scale and m_rotation again.
    const Mat2 m = back * Mat2(sx, 0, 0, sy) * r * GetMatrix();
    CheckInvertible(m);
    geom::SurfaceList surfaces = m_mesh->GetSurfaces();
    for (math::Vec2List& contour : surfaces)
        for (Vec2& v : contour)
            v = m * v;
    if ((sx < 0) != (sy < 0))
        ReverseContours(surfaces);
    const PolygonPtr copy(new Polygon(MakePolygonMesh(surfaces, 0)));
    copy->CopyProperties(this);
    return copy;
}

Mat2 Polygon::GetMatrix() const
{
    return m_scale * m_rotation;
}

// The scale is the length of the first column: (0, 2) as first column and (-2, 0) as second give
// scale 2 and a quarter turn. It comes out positive, so a mirror stays in m_rotation. The
// determinant check also rules out a zero first column and with it a division by 0.
void Polygon::SetMatrix(const Mat2& m)
{
    CheckInvertible(m);
    const real scale = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0));
    ApplyShape(scale, (1 / scale) * m);
}

void Polygon::SetScale(real s)
{
    CheckInvertible(s * m_rotation);
    ApplyShape(s, m_rotation);
}

// Area and inertia depend on m_scale, so the new values must be stored before CalcOwnMass, and the
// body is told last, when the shape's own mass is up to date.
void Polygon::ApplyShape(real scale, const Mat2& rotation)
{
    m_scale = scale;
    m_rotation = rotation;
    m_stale = STALE_ALL;
    CalcOwnMass();
    UpdateBodyMass();
}

// Leaves out scale and translation, so it suits directions such as normals and box axes.
Mat2 Polygon::WorldRotation() const
{
    return RotationOf(GetWorldTransform()) * m_rotation;
}

Vec2 Polygon::ToMesh(const Vec2& p) const
{
    return math::TransformPointAffine(m_worldInv, p);
}

// Flattens all contours into one list, so the boundaries between contours are lost. The reference
// stays valid as storage, but its contents change at the next refill.
const math::Vec2List& Polygon::GetWorldVertices() const
{
    if (m_stale & STALE_VERTICES)
    {
        m_worldVertices.clear();
        for (const math::Vec2List& contour : m_mesh->GetSurfaces())
            for (const Vec2& v : contour)
                m_worldVertices.push_back(math::TransformPointAffine(m_world, v));
        m_stale &= ~STALE_VERTICES;
    }
    return m_worldVertices;
}

const Polygon::SegmentList& Polygon::GetWorldEdges() const
{
    if (m_stale & STALE_EDGES)
    {
        m_worldEdges.clear();
        for (const SegmentList& edges : m_mesh->GetEdges())
            for (const Segment& e : edges)
                m_worldEdges.push_back(Segment{math::TransformPointAffine(m_world, e.start),
                                               math::TransformPointAffine(m_world, e.end)});
        m_stale &= ~STALE_EDGES;
    }
    return m_worldEdges;
}

math::BoundingBox2 Polygon::GetBoundingBox() const
{
    if (m_stale & STALE_BOX)
    {
        m_box = math::BoundingBox2();
        // Goes through the vertex cache, which refills itself first if it is stale too.
        for (const Vec2& v : GetWorldVertices())
            m_box.Add(v);
        m_stale &= ~STALE_BOX;
    }
    return m_box;
}

math::Vec3 Polygon::GetBoundingCircle() const
{
    if (m_stale & STALE_CIRCLE)
    {
        m_circleCenter = math::TransformPointAffine(math::ToMat3(GetWorldTransform()),
                                                    GetMatrix() * m_mesh->GetCircleCenter());
        // Only m_scale changes the radius, which relies on m_rotation preserving lengths.
        m_circleRadius = m_mesh->GetCircleRadius() * m_scale;
        m_stale &= ~STALE_CIRCLE;
    }
    return math::Vec3(m_circleCenter.x, m_circleCenter.y, m_circleRadius);
}

math::OBB2D Polygon::GetOBB() const
{
    if (m_stale & STALE_OBB)
    {
        const math::OBB2D& local = m_mesh->GetOBB();
        const Mat2 turn = WorldRotation();
        m_obb.center = math::TransformPointAffine(math::ToMat3(GetWorldTransform()),
                                                  GetMatrix() * local.center);
        m_obb.axis1 = turn * local.axis1;
        m_obb.axis2 = turn * local.axis2;
        // The axes are only turned and the scale goes into the half extents, so the axes keep
        // their length for the projections in Raycast.
        m_obb.halfExtents = m_scale * local.halfExtents;
        m_stale &= ~STALE_OBB;
    }
    return m_obb;
}

bool Polygon::IsInside(const Vec2& p) const
{
    return m_mesh->IsInside(ToMesh(p));
}

real Polygon::Distance(const Vec2& p) const
{
    // The mesh measures in its own units: at scale 2, a mesh distance of -1.5 is -3 in the world.
    // The sign survives for a positive scale.
    return m_scale * m_mesh->Distance(ToMesh(p));
}

real Polygon::FastDistance(const Vec2& p) const
{
    return m_scale * m_mesh->FastDistance(ToMesh(p));
}

Vec2 Polygon::Normal(const Vec2& p) const
{
    const Vec2 n = WorldRotation() * m_mesh->Normal(ToMesh(p));
    // A vanishing mesh normal is returned as a zero vector instead of being divided by its length.
    const real length = n.Length();
    if (length < kLengthEpsilon)
        return Vec2();
    return n / length;
}

real Polygon::Area() const
{
    return m_scale * m_scale * m_mesh->GetArea();
}

real Polygon::InertiaSansMass() const
{
    // Per unit mass the inertia grows with the square of the scale. The mass does too, so doubling
    // the scale makes the area 4 times and the full inertia 16 times as large.
    return m_scale * m_scale * m_mesh->GetInertiaSansMass();
}

// An edge whose ends coincide in the world has no direction to project on.
Vec2 Polygon::ClosestSurfacePoint(const Vec2& p) const
{
    Vec2 best;
    real bestDist = math::Infinity();
    for (const Segment& edge : GetWorldEdges())
    {
        const Vec2 e = edge.end - edge.start;
        const real lengthSq = math::Dot(e, e);
        if (lengthSq == 0)
            continue;
        // The projection of p on the edge as a fraction of its length, clamped to the ends below.
        // For the edge (0, 0) to (4, 0) and p = (1, 3), t is 4 / 16 = 0.25 and the candidate (1,
        // 0).
        const real t = math::Dot(e, p - edge.start) / lengthSq;
        const Vec2 candidate = t <= 0 ? edge.start : (t >= 1 ? edge.end : edge.start + t * e);
        const real dist = (candidate - p).SqrLength();
        // Squared distances order the same way as distances and save the root. On a tie the
        // earlier edge wins.
        if (dist < bestDist)
        {
            bestDist = dist;
            best = candidate;
        }
    }
    return best;
}

// The oriented box rejects most rays before the edges are walked.
bool Polygon::Raycast(Vec2 origin, Vec2 direction, real& t, Vec2& normal) const
{
    const math::OBB2D box = GetOBB();
    const Vec2 rel = origin - box.center;
    const real h[2] = {box.halfExtents.x, box.halfExtents.y};
    const real p[2] = {math::Dot(rel, box.axis1), math::Dot(rel, box.axis2)};
    const real d[2] = {math::Dot(direction, box.axis1), math::Dot(direction, box.axis2)};
    // An origin inside the box needs no crossing. Otherwise the ray must cross one of the four
    // sides before t, with its other coordinate within the box there.
    bool entersBox = std::fabs(p[0]) < h[0] && std::fabs(p[1]) < h[1];
    for (int k = 0; k < 2 && !entersBox; ++k)
    {
        if (std::fabs(d[k]) < kLengthEpsilon)
            continue;
        const int j = 1 - k;
        for (const real side : {-h[k], h[k]})
        {
            const real s = (side - p[k]) / d[k];
            if (s > 0 && s < t && std::fabs(p[j] + s * d[j]) < h[j])
            {
                entersBox = true;
                break;
            }
        }
    }
    if (!entersBox)
        return false;
    bool hit = false;
    for (const Segment& edge : GetWorldEdges())
    {
        const Vec2 e = edge.end - edge.start;
        const Vec2 w = origin - edge.start;
        // Solves origin + u * direction = start + s * e. For the edge (4, -1) to (4, 3) and a ray
        // from (0, 0) along (1, 0), den is 4, s is 1 / 4 and u is 16 / 4 = 4.
        const real den = e.y * direction.x - e.x * direction.y;
        const real s = (direction.x * w.y - direction.y * w.x) / den;
        const real u = (e.x * w.y - e.y * w.x) / den;
        // A parallel edge has den 0 and drops out through the finite checks. Excluding s = 1 keeps
        // a corner from counting for both of its edges, and u < t with the shrinking t leaves the
        // nearest hit at the end.
        if (math::IsFinite(s) && math::IsFinite(u) && s >= 0 && s < 1 && u >= 0 && u < t)
        {
            t = u;
            normal = Normal(origin + u * direction);
            hit = true;
        }
    }
    return hit;
}

// The segments must be in world coordinates, like the edges. Each pair is tested, so the cost is
// the product of both counts.
unsigned Polygon::CountEdgeIntersections(const SegmentList& segments) const
{
    const SegmentList& edges = GetWorldEdges();
    unsigned count = 0;
    for (const Segment& segment : segments)
        for (const Segment& edge : edges)
            count += geom::SegmentsCross(segment.start, segment.end, edge.start, edge.end);
    return count;
}

// Decided on vertices alone, without testing edges for crossings. The second loop rejects the case
// where a contour of this shape, such as the rim of a hole, has a vertex within the other shape.
bool Polygon::ContainsPolygon(const Polygon& other) const
{
    if (!BoundsOverlap(*this, other))
        return false;
    for (const Vec2& v : other.GetWorldVertices())
        if (!IsInside(v))
            return false;
    for (const Vec2& v : GetWorldVertices())
        if (other.IsInside(v))
            return false;
    return true;
}

// Runs from cheap to costly: circles, the four box axes, then signed distances. False proves the
// shapes apart; true only means that they may touch.
bool Polygon::BoundsOverlap(const Polygon& a, const Polygon& b)
{
    const math::Vec3 circleA = a.GetBoundingCircle();
    const math::Vec3 circleB = b.GetBoundingCircle();
    if (!math::CirclesOverlap(circleA, circleB))
        return false;
    const math::OBB2D boxA = a.GetOBB();
    const math::OBB2D boxB = b.GetOBB();
    for (const Vec2& axis : {boxA.axis1, boxA.axis2, boxB.axis1, boxB.axis2})
        if (math::SeparatedOnAxis(boxA, boxB, axis))
            return false;
    // If b's circle has radius 2 and its centre lies 3 away from a, nothing of b can reach a. A
    // centre inside a has a negative distance and passes.
    if (a.Distance(Vec2(circleB.x, circleB.y)) > circleB.z)
        return false;
    return !(b.Distance(Vec2(circleA.x, circleA.y)) > circleA.z);
}

void Polygon::SetTransform(const Transform& transform, real angle)
{
    // Both matrices are finished before a member changes, so an exception up to here leaves the
    // old pose whole. The product applies the shape matrix first and the placement second.
    const Mat3 world = math::ToMat3(transform) * math::ToMat3(GetMatrix());
    const Mat3 inverse = math::Inverted(world);
    Geom::SetTransform(transform, angle);
    m_world = world;
    m_worldInv = inverse;
    // Set even when the pose is unchanged, because the shape matrix may have changed.
    m_stale = STALE_ALL;
}

void Polygon::Precalc()
{
    GetWorldVertices();
    GetWorldEdges();
    GetBoundingBox();
    GetOBB();
    GetBoundingCircle();
    // The maps belong to the mesh, so shapes sharing one compute them once.
    if (!m_mesh->MapsCalculated())
        m_mesh->CalculateMaps();
}

void Polygon::GetSurfaces(geom::SurfaceList& out, Mat3& transform) const
{
    out = m_mesh->GetSurfaces();
    transform = m_world;
    // A mirroring rotation turns the winding around once the transform is applied; reversing the
    // contours first cancels that. The sign of m_scale plays no part, as negating both axes is a
    // half turn.
    if (math::Determinant(m_rotation) < 0)
        ReverseContours(out);
}

PolygonPtr CreateBoxPolygon(real x0, real y0, real x1, real y1)
{
    Vec2 offset;
    // MakeBoxMesh reports the offset through its last argument, so it has to run before the
    // constructor, which adds the offset to the mesh centre.
    const PolygonMeshPtr mesh = MakeBoxMesh(x0, y0, x1, y1, &offset);
    return PolygonPtr(new Polygon(mesh, offset));
}

} // namespace physics
