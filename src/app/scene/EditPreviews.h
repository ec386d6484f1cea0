#pragma once

#include "app/entities/Entity.h"
#include "app/scene/Group.h"
#include "math/Matrix3.h"
#include "math/Vector2.h"

namespace app
{

// A clone being dragged: the copies of the group's entities, shown with its water shifted by
// the drag's offset until the drop.
struct ClonePreview
{
    GroupPtr group;
    EntityList copies;
    math::Vec2 offset;
};

// A group shown under a scale that is not applied yet.
struct TransformPreview
{
    GroupPtr group;
    math::Mat3 transform;
};

} // namespace app
