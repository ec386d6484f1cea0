#pragma once

#include "physics/Forward.h"
#include "util/Pointee.h"

namespace physics
{

// Told of every new contact of the shape it is registered on.
class CollideListener : public util::Pointee
{
public:
    ~CollideListener() override;

    virtual void OnCollide(AbstractGeom* self, AbstractGeom* other, Contact* contact) = 0;
};

} // namespace physics
