#include "gui/components/AbstractRadioButton.h"

namespace gui
{

AbstractRadioButton::AbstractRadioButton(const RadioGroupPtr& group) : m_group(group)
{
    m_group->Add(this);
}

AbstractRadioButton::~AbstractRadioButton()
{
    m_group->Remove(this);
}

// Held while the group's and the button's callbacks run.
void AbstractRadioButton::Click()
{
    const util::LockPtr<AbstractButton> hold(util::WeakPtr<AbstractButton>(this));
    m_group->Select(this);
    AbstractButton::Click();
}

void AbstractRadioButton::OnSelected() {}

void AbstractRadioButton::OnDeselected() {}

} // namespace gui
