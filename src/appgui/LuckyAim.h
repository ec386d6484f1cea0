#pragma once

namespace appgui
{

// Called once, right after the start scene has been loaded.
void OnStartSceneLoaded();

} // namespace appgui
