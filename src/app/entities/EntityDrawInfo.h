#pragma once

#include "app/entities/DrawInfo.h"
#include "math/Matrix3.h"
#include "math/Vector4.h"

namespace app
{

class Entity;

// What an entity's Draw needs besides the frame's settings: the kind of drawing (0 the
// scene's entities, 1 the transform preview, 2 clone copies, 3 extra entities), the transform
// a preview is drawn through and the colour of selected borders.
struct EntityDrawInfo : DrawInfo
{
    // The scene's own drawing: mode 0 without a transform.
    EntityDrawInfo();

    int mode;
    math::Mat3 transform;
    math::Mat3 inverseTransform;
    // White against a dark sky, mid grey against a light one.
    math::Vec3 highlightColor;
};

// The colour of an entity's border: the highlight when selected, dark under the pointer,
// otherwise half its colour, opaque unless "opaqueBorders" is off.
math::Vec4 GetBorderColor(const EntityDrawInfo& info, const Entity& entity);

} // namespace app
