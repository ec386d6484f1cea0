#pragma once

#include "physics/NarrowPhase.h"

namespace physics
{

class Box;
class Circle;
class Plane;

// The pair routines: each appends the contacts of one pair that passed the filter. Which
// shape becomes geometry A of a contact is the routine's own rule; the normal points from A
// towards B and the depth is positive where they overlap.

// Geometry A is the reference box, whose face the other box's corners enter.
void CollideBoxBox(Box* a, Box* b, FastContactList& list);
void CollideBoxCircle(Box* box, Circle* circle, FastContactList& list);
// One contact per corner below the plane, numbered by corner.
void CollideBoxPlane(Plane* plane, Box* box, FastContactList& list);
void CollideCircleCircle(Circle* a, Circle* b, FastContactList& list);
void CollideCirclePlane(Plane* plane, Circle* circle, FastContactList& list);

} // namespace physics
