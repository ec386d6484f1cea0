/*
 * Turns a text box into a one-line caption that clicks and drags do not edit, refitted to its text
 * whenever that is set.
 */
#include "gui/components/Label.h"

#include "gui/LookAndFeel.h"

namespace gui
{

Label::Label(const util::String& text, const math::Vec4& color) : TextBox(text)
{
    SetBorder(LookAndFeel::GetInstance()->GetDefaultBorder());
    OnResize();
    // The limit is in place before SetText below runs.
    m_text->m_maxLines = 1;
    SetEditing(false);
    m_editOnClick = false;
    m_editOnDrag = false;
    SetText(text);
    FitToText();
    TextStyle style = GetTextStyle();
    style.color = color;
    SetTextStyle(style);
}

void Label::SetText(const util::String& text)
{
    TextBox::SetText(text);
    FitToText();
}

} // namespace gui
