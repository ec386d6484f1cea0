#pragma once

#include "gui/components/AbstractButton.h"
#include "gui/components/RadioGroup.h"

namespace gui
{

// A button of a radio group; a click makes it the group's selection.
class AbstractRadioButton : public AbstractButton
{
public:
    // Joins the group; the group's first member becomes its selection.
    explicit AbstractRadioButton(const RadioGroupPtr& group);
    ~AbstractRadioButton() override;

    // The click callbacks run also when the button was selected already.
    void Click() override;
    // The group tells the button that becomes and the one that stops being its selection.
    virtual void OnSelected();
    virtual void OnDeselected();

    bool IsSelected() const { return m_group->GetSelected() == this; }
    const RadioGroupPtr& GetGroup() const { return m_group; }

private:
    RadioGroupPtr m_group;
};

} // namespace gui
