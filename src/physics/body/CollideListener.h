#pragma once

#include "util/Pointee.h"

namespace physics
{

class AbstractGeom;
class Contact;

// Told of every new contact of the shape it is registered on.
class CollideListener : public util::Pointee
{
public:
    ~CollideListener() override;

    virtual void OnCollide(AbstractGeom* self, AbstractGeom* other, Contact* contact) = 0;
};

using CollideListenerPtr = util::SharedPtr<CollideListener>;

} // namespace physics
