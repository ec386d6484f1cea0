#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The option pages of the joints and pens of a group: each control edits the same attribute
// of every entity of the page's kind at once. A group without such an entity gets no page.
gui::ComponentPtr MakeSpringOptions(const GroupPtr& group);
gui::ComponentPtr MakeHingeOptions(const GroupPtr& group);
gui::ComponentPtr MakePenOptions(const GroupPtr& group);
gui::ComponentPtr MakeLaserPenOptions(const GroupPtr& group);

// Empties the trails of the group's tracers, which start anew from their next point. No undo
// step: a trail is no part of a snapshot.
void ClearTracerTrails(GroupPtr group);

} // namespace app
