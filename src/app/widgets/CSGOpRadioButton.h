#pragma once

#include "app/scene/CSG.h"
#include "gui/components/AbstractRadioButton.h"
#include "util/String.h"

namespace app
{

class CSGTool;

// One boolean operation of the boolean-shape tool: an icon and a label in a row, selected in
// its group while the tool applies that operation. It reads the tool again every frame, so
// every copy of the options panel agrees with it; the others show at half brightness.
class CSGOpRadioButton : public gui::AbstractRadioButton
{
public:
    // The label comes translated; the switcher keeps the tool for the whole run.
    CSGOpRadioButton(const gui::RadioGroupPtr& group, const util::String& iconName,
                     const util::String& label, CSGTool* tool, CSG::Operation operation);
    ~CSGOpRadioButton() override;

    void Draw() override;
    void Update(math::real dt) override;
    void Click() override;

    CSG::Operation GetOperation() const { return m_operation; }

private:
    CSGTool* m_tool;
    CSG::Operation m_operation;
};

using CSGOpRadioButtonPtr = util::SharedPtr<CSGOpRadioButton>;

} // namespace app
