/*
 * Turns a file picked in the browser into one undoable action. The import flag, fixed at
 * construction, selects the directory, the undo text and the way SceneLoader treats the file.
 */
#include "app/widgets/SceneFinder.h"

#include "app/base/FileNames.h"
#include "app/base/Shell.h"
#include "app/undo/SceneLoader.h"
#include "app/undo/Undoer.h"
#include "app/widgets/Window.h"
#include "physics/Simulation.h"
#include "util/FileSystem.h"

namespace app
{

namespace
{

util::String DirectoryOf(bool import)
{
    const util::FileSystem& files = *util::FileSystem::GetInstance();
    return import ? files.GetVexoletDir() : files.GetSceneDir();
}

} // namespace

// The base class is built before m_import, so the directory has to come from the parameter.
SceneFinder::SceneFinder(bool import) : FileFinder(DirectoryOf(import)), m_import(import) {}

SceneFinder::~SceneFinder() = default;

void SceneFinder::OnFileChosen(const util::String& path)
{
    Shell& shell = GetShell();
    shell.CloseMenus();
    shell.CloseWidget(WIDGET_FILE);
    // An import leaves the simulation running or paused as it was.
    if (!m_import)
        physics::Simulation::GetInstance()->m_running->Set(false);
    Undoer::GetInstance()->Do(ActionPtr(
        new SceneLoader(m_import ? "UndoImportVexolet" : "UndoLoadScene", m_import, path)));
    // In a menu's pop-up the closed menus took the browser away already.
    if (Window* window = dynamic_cast<Window*>(GetParent().Get()))
        window->Close();
}

} // namespace app
