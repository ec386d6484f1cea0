#pragma once

#include "gui/Component.h"

namespace app
{

// The browser that loads a scene from the scene directory, or with the import flag imports
// a Vexolet from the Vexolet directory; an empty panel until its entries are built.
class SceneFinder : public gui::Component
{
public:
    explicit SceneFinder(bool import);
    ~SceneFinder() override;

    bool IsImport() const { return m_import; }

private:
    bool m_import;
};

using SceneFinderPtr = util::SharedPtr<SceneFinder>;

} // namespace app
