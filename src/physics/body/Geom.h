#pragma once

#include "geom/Poly.h"
#include "math/Matrix3.h"
#include "math/OBB2D.h"
#include "math/Vector4.h"
#include "physics/Forward.h"
#include "physics/body/AbstractGeom.h"
#include "util/HashMap_Closed.h"

#include <vector>

namespace physics
{

// A solid collision shape: a body's part with density, world transform and the geometric
// queries every concrete shape answers. All positions and directions are world coordinates.
class Geom : public AbstractGeom
{
public:
    enum AttractType
    {
        // The force falls off as 1/r.
        ATTRACT_LINEAR = 0,
        // The force falls off as 1/r^2.
        ATTRACT_QUADRATIC = 1,
    };

    // Takes the simulation's default density; the shape sits at the origin until placed.
    explicit Geom(int type);
    ~Geom() override;

    // Rebuilds the body's mass properties from its shapes.
    void Refresh() override;
    // Copies placement, density, optics, filter fields, colour and attraction from another
    // solid shape, then rebuilds the body.
    void CopyProperties(const AbstractGeom* other) override;

    virtual bool IsInside(const math::Vec2& p) const = 0;
    // Signed distance to the surface, negative inside.
    virtual math::real Distance(const math::Vec2& p) const = 0;
    // Outward unit normal of the surface nearest to p.
    virtual math::Vec2 Normal(const math::Vec2& p) const = 0;
    virtual math::real Area() const = 0;
    // Moment of inertia per unit mass about the shape's position.
    virtual math::real InertiaSansMass() const = 0;
    virtual math::Vec2 ClosestSurfacePoint(const math::Vec2& p) const = 0;
    // A hit of origin + s direction with s up to t makes t the nearest such s and normal the
    // surface normal there; otherwise t and normal stay as they were.
    virtual bool Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                         math::Vec2& normal) const = 0;
    // The fraction of the segment at its first hit, +infinity when none.
    virtual math::real IntersectSegment(const math::Vec2& a, const math::Vec2& b) const;
    virtual math::OBB2D GetOBB() const = 0;
    // Centre x, centre y and radius of a circle holding the shape.
    virtual math::Vec3 GetBoundingCircle() const = 0;
    // Places the shape; the pose transform is recomputed only when the pose really changed.
    virtual void SetTransform(const Transform& transform, math::real angle);
    // Fills caches before queries run on several threads.
    virtual void Precalc();
    // The force on a unit mass at p.
    virtual math::Vec2 AttractionForce(const math::Vec2& p) const;
    // The potential energy of a mass at p; 0 where it is not finite.
    virtual math::real AttractionPotential(const math::Vec2& p, math::real mass) const;
    // The outline in the shape's own frame, and that frame's transform to world coordinates.
    virtual void GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const = 0;
    virtual void GetWorldSurfaces(geom::SurfaceList& out) const;

    AbstractBodyPtr GetBody() const { return m_body; }
    AbstractBody* GetBodyPtr() const { return m_body.Get(); }
    // The body link and the filter's fields, which the narrow phase reads after the kind.
    void PrefetchFilter() const
    {
        __builtin_prefetch(&m_body);
        __builtin_prefetch(&m_collideSet);
    }
    // Only the body's rebuild links and unlinks its shapes.
    void SetBody(AbstractBody* body) { m_body.Reset(body); }

    const Transform& GetWorldTransform() const { return m_worldTransform; }
    const Transform& GetWorldTransformInv() const { return m_worldTransformInv; }
    math::real GetAngle() const;
    void SetPos(math::Vec2 p);
    void SetAngle(math::real angle);

    // Asks the body to rebuild its mass properties, unless that is switched off.
    void UpdateBodyMass();
    // Mass, inertia and their inverses from the shape's own area, inertia and density.
    void CalcOwnMass();

    math::real GetDensity() const { return m_density; }
    void SetDensity(math::real density);
    math::real GetRefractiveIndex() const { return m_refractiveIndex; }
    void SetRefractiveIndex(math::real index) { m_refractiveIndex = index; }
    const math::Vec4& GetColor() const { return m_color; }
    void SetColor(const math::Vec4& color) { m_color = color; }
    math::real GetZDepth() const { return m_zDepth; }
    void SetZDepth(math::real depth) { m_zDepth = depth; }
    math::real GetAttraction() const { return m_attraction; }
    void SetAttraction(math::real attraction) { m_attraction = attraction; }
    AttractType GetAttractType() const { return m_attractType; }
    void SetAttractType(AttractType type) { m_attractType = type; }
    bool GetCollideWater() const { return m_collideWater; }
    void SetCollideWater(bool collide) { m_collideWater = collide; }
    bool GetHeteroCollide() const { return m_heteroCollide; }
    void SetHeteroCollide(bool collide) { m_heteroCollide = collide; }
    unsigned GetCollideSet() const { return m_collideSet; }
    // Seven collision layers.
    void SetCollideSet(unsigned value) { m_collideSet = value & 0x7f; }
    bool GetUpdateBody() const { return m_updateBody; }
    void SetUpdateBody(bool update) { m_updateBody = update; }

    // Counted per pair, so that several joints between two shapes can each switch collision
    // off and on again.
    void AddNoCollide(Geom* geom);
    void RemoveNoCollide(Geom* geom);
    bool IsNoCollide(Geom* geom) const;

    // The attraction between this shape and a point mass of another body: the other body
    // gets the force, this shape's body the reaction.
    void ApplyAttraction(const math::Vec2& p, math::real mass, AbstractBody* other);

protected:
    // The attraction strength, scaled by the shape's own mass where that is finite.
    math::real AttractionStrength() const;

private:
    AbstractBodyPtr m_body;
    Transform m_worldTransformInv;
    Transform m_worldTransform;
    math::real m_density;
    math::real m_refractiveIndex;
    math::Vec4 m_color;
    math::real m_zDepth;
    math::real m_attraction;
    AttractType m_attractType;
    util::HashMap_Closed<Geom*, int32_t> m_noCollide;
    bool m_collideWater;
    bool m_heteroCollide;
    unsigned m_collideSet;
    bool m_updateBody;
};

// The shapes of one body.
using GeomSet = util::HashSet_Closed<GeomPtr>;
using GeomList = std::vector<GeomPtr>;

} // namespace physics
