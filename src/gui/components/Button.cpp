#include "gui/components/Button.h"

#include "gui/components/Label.h"

namespace gui
{

Button::Button(const ComponentPtr& content, const util::CallbackPtr& callback)
{
    Init(content, callback);
}

Button::Button(const util::String& text, const util::CallbackPtr& callback)
    : m_label(new Label(text, math::Vec4(1, 1, 1, 1)))
{
    Init(m_label, callback);
}

Button::Button() = default;

Button::~Button() = default;

// The button takes exactly the size of its content; the base has set the button border.
void Button::Init(const ComponentPtr& content, const util::CallbackPtr& callback)
{
    SetListLayout(Layout::FitContent);
    AddChild(content);
    if (callback)
        AddCallback(callback);
}

} // namespace gui
