#pragma once

namespace gui
{
class Component;
}

namespace app
{

// The frame of a selected or switched-on icon control: an outline 2
// units wide just inside the component's outer box (content plus border), in the current
// colour, untextured.
void DrawOuterFrame(const gui::Component& component);

} // namespace app
