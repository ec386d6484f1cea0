/*
 * Narrows a text box to one line.
 */
#include "gui/components/TextField.h"

namespace gui
{

TextField::TextField(const util::String& text) : TextBox("")
{
    m_text->m_maxLines = 1;
    // Height 0 defers to the text's, the minimum SetSize keeps.
    SetSize(math::Vec2(96, 0));
    SetText(text);
}

} // namespace gui
