/*
 * Fills a plain Window with a close button and then a white label holding the given text.
 */
#include "app/widgets/PopupMessage.h"

#include "gui/components/Label.h"

namespace app
{

PopupMessage::PopupMessage(const util::String& text) : Window(util::String(), 0)
{
    AddCloseButton();
    AddChild(gui::ComponentPtr(new gui::Label(text, math::Vec4(1, 1, 1, 1))));
}

PopupMessage::~PopupMessage() = default;

} // namespace app
