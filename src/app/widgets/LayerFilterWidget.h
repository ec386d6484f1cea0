#pragma once

#include "gui/Component.h"
#include "gui/components/Checkbox.h"

#include <vector>

namespace app
{

// The editor of the scene's layer filter: a box per collision layer and one for the shapes in
// no layer. A click writes the filter at once; every frame the boxes show the filter again,
// so one set elsewhere (script, a loaded scene) shows too. The filter is the only state.
class LayerFilterWidget : public gui::Component
{
public:
    // The collision layers, A to G: the bits of a shape's "collideSet".
    static const int kLayerCount = 7;

    LayerFilterWidget();
    ~LayerFilterWidget() override;

    // The boxes into the scene's filter; bits above the layers keep their values.
    void OnBoxChanged();
    void Update(math::real dt) override;

    const std::vector<gui::CheckboxPtr>& GetBoxes() const { return m_boxes; }
    const gui::CheckboxPtr& GetRestBox() const { return m_restBox; }

private:
    std::vector<gui::CheckboxPtr> m_boxes;
    gui::CheckboxPtr m_restBox;
};

} // namespace app
