#include "app/widgets/Dialogs.h"

namespace app
{

void ShowSaveDialog() {}

void ShowLoadSceneDialog() {}

} // namespace app
