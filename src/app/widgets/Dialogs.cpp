#include "app/widgets/Dialogs.h"

namespace app
{

void ShowLoadSceneDialog() {}

} // namespace app
