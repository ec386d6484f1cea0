#include "app/widgets/Window.h"

#include "core/Subsystem.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "util/Callback.h"

namespace app
{

namespace
{

const int kColumn = 1;
const int kRow = 0;
// The layout fits the window to its content.
const int kFitContent = 0x10;

} // namespace

Window::Window(const util::String& title, int flags)
    : m_flags(flags), m_titleBar(new gui::Component(gui::LayoutPtr())),
      m_titleLabel(new gui::Label(title, math::Vec4(1, 1, 1, 1))), m_closing(false)
{
    SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    const bool side = (flags & SideTitleBar) != 0;
    SetSideways(side);
    SetListLayout((side ? kRow : kColumn) | kFitContent);
    m_titleBar->SetListLayout(side ? kColumn : kRow);
    m_titleBar->AddChild(gui::ComponentPtr(m_titleLabel.Get()));
    if (!(flags & NoTitleBar))
        AddChild(m_titleBar);
}

Window::~Window() = default;

util::String Window::GetTitle() const
{
    return m_titleLabel->GetText();
}

void Window::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    if (core::Subsystem::s_instance)
        core::Subsystem::GetInstance()->GetDoLater().Add(
            util::MakeCallback(&Window::RemoveFromParent, this));
    else
        RemoveFromParent();
}

// The parent may hold the last reference.
void Window::RemoveFromParent()
{
    const gui::ComponentPtr self(this);
    const util::LockPtr<gui::Component> parent(GetParent());
    if (parent.Get())
        parent->RemoveChild(self);
}

void Window::AddCloseButton()
{
    m_titleBar->AddChild(
        gui::ComponentPtr(new gui::Button("x", util::MakeCallback(&Window::Close, this))));
}

} // namespace app
