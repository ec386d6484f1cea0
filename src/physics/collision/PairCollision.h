#pragma once

#include "math/Vector3.h"
#include "physics/Forward.h"
#include "physics/collision/NarrowPhase.h"

#include <cstddef>

namespace physics
{

// The one contact of a circle whose centre lies inside a polygon: all bits of the key's
// feature word set.
constexpr size_t kCentreInsideFeature = 0xffffffff;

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

// Polygon vertices inside the box are numbered from 1, box corners inside the polygon after
// them; geometry A is the shape that a point entered.
void CollideBoxPolygon(Box* box, Polygon* polygon, FastContactList& list);
// Edges are numbered from 1, vertices after them; geometry A is the circle.
void CollideCirclePolygon(Circle* circle, Polygon* polygon, FastContactList& list);
// One contact per vertex below the plane, numbered by its place in the vertex list.
void CollidePlanePolygon(Plane* plane, Polygon* polygon, FastContactList& list);
// Vertices of A inside B are numbered from 1, vertices of B inside A after them; geometry A is
// the polygon that a vertex entered.
void CollidePolygonPolygon(Polygon* a, Polygon* b, FastContactList& list);

// The forms of the brute-force collider. The circle routines with the circle given as
// (centre x, centre y, radius), as its entries cache it; the polygon routines measuring points
// with the full distance where the routines above use the short-range one, which gives the
// same contacts.
void CollideBoxCircleAt(Box* box, Circle* circle, const math::Vec3& disc, FastContactList& list);
void CollideCircleCircleAt(Circle* a, const math::Vec3& discA, Circle* b, const math::Vec3& discB,
                           FastContactList& list);
void CollideCirclePlaneAt(Plane* plane, Circle* circle, const math::Vec3& disc,
                          FastContactList& list);
void CollideBoxPolygonFull(Box* box, Polygon* polygon, FastContactList& list);
void CollidePolygonPolygonFull(Polygon* a, Polygon* b, FastContactList& list);

} // namespace physics
