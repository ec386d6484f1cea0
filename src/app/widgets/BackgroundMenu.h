#pragma once

#include "gui/Forward.h"

namespace app
{

// The context menu while nothing is selected: the view, the following and the gravity group
// when there are such, the Vexolet import and the background's options. It shows what held
// when it was built.
gui::ComponentPtr MakeBackgroundMenu();

} // namespace app
