#pragma once

#include "app/widgets/FileFinder.h"

namespace app
{

// The browser that loads a scene from the scene directory, or with the import flag imports
// a Vexolet from the Vexolet directory. A choice closes the menus and the File widget, and
// the window that holds the browser; a load pauses the simulation first. Either is one undo
// step, whether or not the file is a scene.
class SceneFinder : public FileFinder
{
public:
    explicit SceneFinder(bool import);
    ~SceneFinder() override;

    void OnFileChosen(const util::String& path) override;

    bool IsImport() const { return m_import; }

private:
    bool m_import;
};

using SceneFinderPtr = util::SharedPtr<SceneFinder>;

} // namespace app
