#pragma once

namespace app
{

// The scene browser at the mouse; nothing until the browser exists.
void ShowLoadSceneDialog();

} // namespace app
