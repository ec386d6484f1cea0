#pragma once

#include "physics/Forward.h"
#include "physics/body/AbstractGeom.h"
#include "util/VectorPOD.h"

#include <vector>

namespace physics
{

// A particle within the influence radius, found anew every step.
struct ParticleNeighbor
{
    Particle* p;
    // Between the two centres.
    math::real dist;
    // Neighbour position minus own position.
    math::Vec2 offset;
    // The offset made unit length, (1, 0) where it is (nearly) zero.
    math::Vec2 dir;
    math::Vec2 grad;
};

// A solid shape whose geometry field the particle is in during this step.
struct ParticleGeomContact
{
    // The shape's body; valid until the next contact phase.
    AbstractBody* body;
    // The wall's virtual neighbour distance.
    math::real dist;
    // Into the shape.
    math::Vec2 normal;
    math::Vec2 grad;
};

// A water particle: a shape that is its own body. Its size and material come from the "SPH"
// settings, applied again every step.
class Particle : public AbstractGeom
{
public:
    // Size and material from the water settings.
    Particle(const math::Vec2& position, const math::Vec2& velocity);
    ~Particle() override;

    // Position minus and plus the contact extent in both axes.
    math::BoundingBox2 GetBoundingBox() const override;

    // Records that the particle is in the geometry field of a shape of the body, with the
    // wall at the distance; the normal given points out of the shape. Not synchronised.
    void AddGeomContact(AbstractBody* body, const math::Vec2& normal, math::real distance);

    // Area pi radius^2; mass and inertia area times density.
    void SetSPHProperties(math::real size, math::real radius, math::real density,
                          math::real friction, math::real restitution);

    // Half the side of the bounding box, by which the broad phase pairs it with shapes.
    math::real m_size;
    math::real m_density;
    math::real m_pressure;
    // After a rebuild the first record is the particle itself.
    util::VectorPOD<ParticleNeighbor> m_neighbors;
    // Seconds without a neighbour but itself.
    math::real m_lonelyTime;
    util::VectorPOD<ParticleGeomContact> m_geomContacts;
    // The density constraint of the constraint-based water.
    math::real m_rightSide;
    math::real m_invDiag;
    math::real m_lambda;
};

// In the order the particles joined the world.
using ParticleList = std::vector<ParticlePtr>;

} // namespace physics
