#pragma once

#include "physics/Forward.h"
#include "physics/StepContext.h"
#include "physics/body/Body.h"

namespace physics
{

// A force between the bodies of two shapes, applied in the force phase instead of through
// the solver. The simulation activates it when it is added and deactivates it when removed.
class Joint : public util::Pointee
{
public:
    Joint(GeomPtr geom0, GeomPtr geom1);
    ~Joint() override;

    virtual void Activate();
    virtual void Deactivate();
    virtual void ApplyForce(const StepContext& step);
    // Both bodies are still solid bodies of the simulation.
    virtual bool IsGood() const;

    // The bodies of the two shapes; a slot is null where a shape has no body or its body is
    // not a rigid body. Both shapes must be present.
    void GetBodies(BodyPtr& body0, BodyPtr& body1) const;

    GeomPtr m_geoms[2];
};

} // namespace physics
