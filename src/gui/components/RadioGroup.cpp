#include "gui/components/RadioGroup.h"

#include "gui/components/AbstractRadioButton.h"

namespace gui
{

RadioGroup::RadioGroup() : m_selected(nullptr) {}

RadioGroup::~RadioGroup() = default;

void RadioGroup::Select(AbstractRadioButton* button)
{
    if (button == m_selected)
        return;
    AbstractRadioButton* old = m_selected;
    m_selected = button;
    if (old)
        old->OnDeselected();
    if (button)
        button->OnSelected();
    m_selectionCallbacks.CallAll();
}

// A member that joins beside a selection shows itself unselected.
void RadioGroup::Add(AbstractRadioButton* button)
{
    m_buttons.insert(button);
    if (m_selected)
        button->OnDeselected();
    else
        Select(button);
}

// A button leaves from its destructor, where its hooks are already the base's empty ones.
void RadioGroup::Remove(AbstractRadioButton* button)
{
    m_buttons.erase(button);
    if (button == m_selected)
        Select(m_buttons.empty() ? nullptr : *m_buttons.begin());
}

} // namespace gui
