#pragma once

#include "util/Pointee.h"

#include <vector>

namespace app
{

class GeomEntity;
class Group;
using GeomEntityPtr = util::SharedPtr<GeomEntity>;
using GroupPtr = util::SharedPtr<Group>;

// Entities replaced by entities of another shape through the scene's geometry replacement,
// which carries depth, attributes, motion, groups, joints and hooks over. The group actions
// walk the group as it was when they began: every member once, never an entity they made,
// nothing that left the scene meanwhile.

// A box of the shape's area and of its oriented box's proportions, along that box. A shape
// whose box has no finite proportions (a circle of radius 0) stays as it is.
void TransformIntoBox(GeomEntityPtr geomEnt);
// A circle of the shape's area at its position, turned to its angle.
void TransformIntoCircle(GeomEntityPtr geomEnt);

// The menu actions: close the menus and turn every bounded shape of the group that is not of
// the kind yet into one, one undo step ("UndoToBox", "UndoToCircle") when anything changed. A
// failure puts the scene back as it was and passes the error on.
void TransformIntoBoxes(GroupPtr group);
void TransformIntoCircles(GroupPtr group);
// Every bounded shape of the group becomes a polygon with cogs of the gear tool's size: a
// circle a gear around its centre whose first cog starts on the world x axis, any other
// outline cogs along its length. One undo step "UndoGearify" when anything changed; the
// menus stay open. A failure puts the scene back as it was and passes the error on.
void Gearify(GroupPtr group);

// The polygons of the group whose outlines cross themselves, repaired; no undo step.
void RepairPolyEntities(GroupPtr group);
// The polygons of the group without the vertices that barely turn within one mesh cell; no
// undo step.
void SimplifyPolyEntities(GroupPtr group);

// The step that hands an old entity and its replacements to the scene; tests put a failing
// one in. Null puts the scene's own back.
using GeomReplacer = void (*)(const GeomEntityPtr& old,
                              const std::vector<GeomEntityPtr>& replacements);
void SetGeomReplacer(GeomReplacer replacer);

} // namespace app
