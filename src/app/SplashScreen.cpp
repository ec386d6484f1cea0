#include "app/SplashScreen.h"

namespace app
{

void ShowSplashScreen() {}

} // namespace app
