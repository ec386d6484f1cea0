#pragma once

#include "gui/Forward.h"
#include "physics/body/Geom.h"
#include "util/Pointee.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The geometry actions menu of the group's bounded shapes: a column of the buttons whose
// operation applies; null without a bounded shape.
gui::ComponentPtr MakeFiniteGeomActions(const GroupPtr& group);

// Its operations on the bounded shapes of a group, as a rule the selection. Each works on the
// group's present contents; one that changes the scene closes the menus and records one undo
// step, and one that changes nothing leaves the menus open.

// Whether the menu offers the button: a bounded shape outside the world body; bounded shapes
// in two bodies; a shape whose body holds others, or a joint of the scene on a shape of the
// group.
bool CanGlueToBackground(const GroupPtr& group);
bool CanGlueTogether(const GroupPtr& group);
bool CanLoosen(const GroupPtr& group);

// Every bounded shape, with its body, onto the world body; "UndoGlueToBackground".
void GlueToBackground(GroupPtr group);
// The bounded shapes into the body of the first shape, or into the world body when one of
// them lies in it; "UndoGlueTogether".
void GlueTogether(GroupPtr group);
// One degree of attachment less, the first of: off the background, fixed joints, shapes
// outside the group in the same body, bodies that fall apart, one body per shape, hinges,
// springs; "UndoLoosen".
void Loosen(GroupPtr group);
// Each bounded shape hinged at its position to what lies below it there, else the background;
// the hinges selected, "UndoCenterHinge".
void CenterHinge(GroupPtr group);
// A tracer at the origin of each bounded shape, sized by its area and selected;
// "UndoAttachTracers".
void AttachTracers(GroupPtr group);
// Each shape of the group set circling its strongest attracting partner; velocities only, no
// undo step. A partner at the shape's own position leaves the shape as it is, and a speed that
// would not be finite is never written.
void SendIntoOrbit(GroupPtr group);

// The loosening steps over the shapes of the group; each tells whether it changed anything.
// The bounded shapes of the world body into one new body.
bool UnglueFromBackground(const physics::GeomSet& geoms);
// Per body of the shapes (the world body aside), its other shapes into one new body.
bool DetachFromOutsideGeoms(const physics::GeomSet& geoms);
// Each bounded shape into a body of its own while its body holds others.
bool SeparateGeoms(const physics::GeomSet& geoms);

// Every joint of kind T of the scene with an end on one of the shapes leaves the scene; an
// end on the background holds the world geometry, which the set never holds. Defined for
// HingeEntity, SpringEntity and FixJointEntity.
template <class T> bool RemoveAttachedJoints(const physics::GeomSet& geoms);

} // namespace app
