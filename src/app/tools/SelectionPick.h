#pragma once

#include "input/GeneralEvent.h"
#include "math/Vector2.h"
#include "util/Pointee.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// What the tools that carry the selection share in picking it at a drag start. On an entity
// that is not selected the selection first becomes what lies under the point. The group is
// the selection with everything glued to it, or with Alt held the selection alone. Null, with
// the selection untouched, where neither an entity nor selected water lies.
GroupPtr PickSelectionGroup(const math::Vec2& point, const input::ModifierKeys& held);

} // namespace app
