/*
 * Shows a radio button as one of two pictures beside a label. Draw chooses the picture from
 * IsSelected before the base draws, so no selection hook is needed here.
 */
#include "gui/components/RadioButton.h"

#include "gui/components/Label.h"

namespace gui
{

RadioButton::RadioButton(const util::String& text, const RadioGroupPtr& group)
    : AbstractRadioButton(group), m_offTexture(LoadStateTexture("gui/radio-off")),
      m_onTexture(LoadStateTexture("gui/radio-on")), m_icon(new Icon(m_offTexture)),
      m_label(new Label(text, math::Vec4(1, 1, 1, 1)))
{
    AddChild(m_icon);
    AddChild(m_label);
}

RadioButton::~RadioButton() = default;

void RadioButton::Draw()
{
    m_icon->SetTexture(IsSelected() ? m_onTexture : m_offTexture);
    AbstractRadioButton::Draw();
}

} // namespace gui
