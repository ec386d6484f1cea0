#pragma once

#include "math/Matrix3.h"
#include "math/Vector2.h"
#include "util/String.h"

namespace appgui
{

// The state of a rotation by drag, and its picture: a translucent sector from the direction
// that stands for angle 0 to the applied angle, reaching the pointer, the pivot marker turned
// by the angle and the angle in degrees at the pivot.
struct RotationIndicator
{
    // The pivot, in world coordinates.
    math::Vec2 center;
    // The applied angle in radians, kept in (-2 pi, 2 pi).
    math::real angle;
    // The angle the pointer swept, unsnapped, with the same origin and range.
    math::real rawAngle;

    // In world coordinates, with the pointer's world position, one screen centimetre in world
    // units and the camera's two transforms; leaves the GL state and the colour as they were.
    // The label takes the current colour.
    void Draw(const math::Vec2& pointer, math::real centimeter, const math::Mat3& worldToGUI,
              const math::Mat3& guiToWorld) const;

    // The angle in degrees to one decimal, then the degree sign (Latin-1).
    static util::String GetLabel(math::real angle);
    // The direction of the vector in radians; 0 for the zero vector.
    static math::real Direction(const math::Vec2& v);
};

} // namespace appgui
