#pragma once

#include "gui/Forward.h"

namespace app
{

class GearTool;

// The bodies of the tools' option windows; null where a window has nothing to show.

// A button that drops the chain tool's link template, while it holds one and the GUI level
// is at least 2.
gui::ComponentPtr MakeChainToolOptions();
// The options of the switcher's gear tool.
gui::ComponentPtr MakeGearToolOptions();
// The cog size, and from GUI level 2 on the outer and inner cogs and the ring's width.
gui::ComponentPtr MakeGearToolOptionsPanel(GearTool& tool);

} // namespace app
