#pragma once

namespace script
{

// The budget of evaluation steps that scene code (script/SceneCode.h) spends: all scene code
// of one load shares one, and so does all scene code of one frame, so that neither many
// statements of a file nor a binding run every frame can hang the program.

// A fresh budget for the scene code that runs next: the main loop's at the start of every
// frame, a load's at its start (a load inside scene code spends the budget of that code).
void StartSceneBudget();
// Whether the budget is spent, or scene code was stopped: the statements left of a load do
// not run.
bool IsSceneBudgetSpent();

// Asked now and then while scene code runs; true (a signal to end, a close request) ends it
// as a spent budget does. Null asks nothing.
using SceneStopCheck = bool (*)();
void SetSceneStopCheck(SceneStopCheck check);

} // namespace script
