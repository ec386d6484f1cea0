#pragma once

#include "gui/Forward.h"

#include <cstddef>

namespace script
{
class CodeBlock;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The body of the "MaterialOptions" window: a grid with one button per "*.cfg" script of the
// material directory, in listing order, each running its script on the group's shapes, and
// below it the controls of the shapes' density, mass, friction, restitution, attraction and
// killer and immortal flags, as far as the interface level and the shapes' values call for.
// Null when the group holds no shape; a null group throws. A file that does not read or parse
// is logged and left out. The scripts are read once, when the body is built.
gui::ComponentPtr MakeMaterialOptions(const GroupPtr& group);

// Runs the material's code with each shape of the group as its scope, in the group's order;
// one undo step "UndoMaterial" when it ran on at least one.
void ApplyMaterial(const GroupPtr& group, const util::SharedPtr<script::CodeBlock>& code);

// The columns of a grid of that many materials: 4, 5 or 3, whichever divides the count first,
// else 4.
unsigned int MaterialColumns(size_t count);

} // namespace app
