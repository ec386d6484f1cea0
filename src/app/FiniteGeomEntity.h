#pragma once

#include "app/GeomEntity.h"

namespace app
{

// A geometry entity with a bounded shape: boxes, circles and polygons.
class FiniteGeomEntity : public GeomEntity
{
public:
    explicit FiniteGeomEntity(const physics::GeomPtr& geom);
    ~FiniteGeomEntity() override;
};

using FiniteGeomEntityPtr = util::SharedPtr<FiniteGeomEntity>;

} // namespace app
