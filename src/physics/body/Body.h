#pragma once

#include "physics/Forward.h"
#include "physics/body/Geom.h"

#include <vector>

namespace physics
{

// A rigid body made of shapes, which give it its mass, centre of mass, inertia and momentum.
// A body and its shapes hold each other; SetGeoms alone makes and breaks those links.
class Body : public AbstractBody
{
public:
    // One shape's placement in the body frame, taken when the body was last rebuilt.
    struct BodyPart
    {
        GeomPtr geom;
        // The body frame in the shape's frame.
        Transform bodyInGeom;
        // The shape's placement in the body frame.
        Transform geomInBody;
        math::real angleOffset;
    };

    Body();
    // The motion state only: the copy has no shapes.
    Body(const Body& other);
    ~Body() override;

    const GeomSet& GetGeoms() const { return m_geoms; }

    // The body consists of exactly the shapes of the set that can carry mass afterwards,
    // with its frame at their centre of mass and angle 0; the shapes keep their world poses.
    void SetGeoms(const GeomSet& geoms);
    void AddGeom(GeomPtr geom);
    void AddGeoms(const GeomSet& geoms);
    void SetGeom(GeomPtr geom);
    // The world geometry never leaves the world body.
    void RemoveGeom(GeomPtr geom);
    // Rebuilds from the current shapes after a change of their size, density or motion.
    void UpdateGeoms();

    // Also re-places every shape.
    void UpdateTransform() override;
    // Gives every shape the body's rigid motion.
    void Refresh() override;
    // Also bad without shapes or with a mass or inertia that is not sound.
    bool IsBad() const override;
    void ClearBad() override;

private:
    struct Rebuild;

    void Commit(Rebuild& rebuild);
    void DetachParts();
    void UpdateSimulation(const GeomSet& old);

    std::vector<BodyPart> m_parts;
    GeomSet m_geoms;
};

using BodyList = std::vector<BodyPtr>;

} // namespace physics
