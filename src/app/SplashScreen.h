#pragma once

namespace app
{

// The splash screen shown as the main loop starts; there is none yet.
void ShowSplashScreen();

} // namespace app
