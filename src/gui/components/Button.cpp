#include "gui/components/Button.h"

#include "gui/LookAndFeel.h"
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

Button::~Button() = default;

// The button takes exactly the size of its content.
void Button::Init(const ComponentPtr& content, const util::CallbackPtr& callback)
{
    SetBorder(LookAndFeel::GetInstance()->GetButtonBorder());
    OnResize();
    SetListLayout(Layout::FitContent);
    AddChild(content);
    if (callback)
        AddCallback(callback);
}

} // namespace gui
