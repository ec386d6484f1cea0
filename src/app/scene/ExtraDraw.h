#pragma once

#include "app/entities/Entity.h"
#include "math/Matrix3.h"
#include "util/Pointee.h"

namespace app
{

// Entities that belong to no scene, drawn over it through one transform (the identity when
// made): the boolean tool's preview of the shape it carries.
class ExtraDraw : public util::Pointee
{
public:
    EntityList m_entities;
    math::Mat3 m_transform;
};

using ExtraDrawPtr = util::SharedPtr<ExtraDraw>;

} // namespace app
