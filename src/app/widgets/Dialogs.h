#pragma once

namespace app
{

// The save-scene dialog at the mouse; nothing until the dialog exists.
void ShowSaveDialog();
// The scene browser at the mouse; nothing until the browser exists.
void ShowLoadSceneDialog();

} // namespace app
