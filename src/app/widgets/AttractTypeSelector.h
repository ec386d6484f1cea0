#pragma once

#include "gui/Component.h"
#include "gui/components/RadioButton.h"
#include "gui/components/RadioGroup.h"
#include "physics/body/Geom.h"

namespace app
{

// "Attraction fall-off" with a linear and a quadratic button over a list of shapes: it shows
// their common fall-off (no button when they differ or the list is empty) and reads them
// again every frame; a click writes the fall-off into every shape.
class AttractTypeSelector : public gui::Component
{
public:
    using RadioButtonPtr = util::SharedPtr<gui::RadioButton>;

    explicit AttractTypeSelector(const physics::GeomList& geoms);
    ~AttractTypeSelector() override;

    // The base first, then the buttons.
    void Update(math::real dt) override;
    // Into every shape; nobody is told.
    void SetType(physics::Geom::AttractType type);
    void UpdateButtons();

    const gui::RadioGroupPtr& GetGroup() const { return m_group; }
    const RadioButtonPtr& GetLinearButton() const { return m_linear; }
    const RadioButtonPtr& GetQuadraticButton() const { return m_quadratic; }

private:
    physics::GeomList m_geoms;
    gui::RadioGroupPtr m_group;
    RadioButtonPtr m_linear;
    RadioButtonPtr m_quadratic;
};

using AttractTypeSelectorPtr = util::SharedPtr<AttractTypeSelector>;

} // namespace app
