#include "appgui/LuckyAim.h"

namespace appgui
{

void OnStartSceneLoaded() {}

} // namespace appgui
