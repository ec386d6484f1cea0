#pragma once

#include "gui/Forward.h"

#include <vector>

namespace app
{

class GeomEntity;
class Group;
using GeomEntityPtr = util::SharedPtr<GeomEntity>;
using GroupPtr = util::SharedPtr<Group>;

// The body of the "ColorOptions" window: the colour of every entity of the group, the borders
// of its shapes and, from the medium level on, the circles' cake drawing, the shapes' texture
// and the boxes' text. Null for a group without entities. The controls present are decided
// when it is built.
gui::ComponentPtr MakeColorOptions(const GroupPtr& group);

// The texture browser for the shapes, in the "LoadTexture" window beside the pointer: a
// chosen file textures them all as one step.
void ShowLoadTextureWindow(const std::vector<GeomEntityPtr>& geoms);
// Each shape white, its alpha kept, with a loaded texture laid over it; always one step
// "UndoTexture". The menus stay.
void GenerateTextureMatrices(const std::vector<GeomEntityPtr>& geoms);
// Every texture name emptied; when one was set, the menus close and it is one step
// "UndoTexture", else nothing is recorded.
void RemoveTextures(const std::vector<GeomEntityPtr>& geoms);

} // namespace app
