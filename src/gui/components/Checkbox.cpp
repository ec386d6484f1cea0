/*
 * Shows a toggle state by swapping one icon's texture among three handles loaded at construction.
 */
#include "gui/components/Checkbox.h"

#include "gui/components/Label.h"

namespace gui
{

// The icon starts with the off picture to match the base's initial Off; setting an equal state
// never reaches ApplyState.
Checkbox::Checkbox(const util::String& text)
    : m_offTexture(LoadStateTexture("gui/checkbox-off")),
      m_onTexture(LoadStateTexture("gui/checkbox-on")),
      m_mixedTexture(LoadStateTexture("gui/checkbox-unknown")), m_icon(new Icon(m_offTexture)),
      m_label(new Label(text, math::Vec4(1, 1, 1, 1)))
{
    AddChild(m_icon);
    AddChild(m_label);
}

Checkbox::~Checkbox() = default;

void Checkbox::ApplyState(int state)
{
    m_icon->SetTexture(state == On ? m_onTexture : state == Off ? m_offTexture : m_mixedTexture);
    AbstractToggleButton::ApplyState(state);
}

} // namespace gui
