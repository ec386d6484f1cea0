/*
 * Arranges a title field and a container of buttons in a bar that runs across or down. The
 * constructor fixes the direction and the way the title is edited; AddButton then fills the
 * container, and ResetSize shrinks all three parts before a new layout.
 */
#include "app/widgets/TitleBar.h"

#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/components/TextField.h"

namespace app
{

namespace
{

const int kColumn = gui::Layout::Vertical;
const int kRow = 0;

} // namespace

TitleBar::TitleBar(bool vertical)
    : gui::Component(gui::LayoutPtr()), m_vertical(vertical ? 1 : 0),
      m_titleField(new gui::TextField(util::String()))
{
    // The buttons get a container of their own, so AddButton works the same in both directions.
    m_buttons = gui::ComponentPtr(new gui::Component(gui::LayoutPtr(
        new gui::ListLayout((vertical ? kColumn : kRow) | gui::Layout::FitContent, 0))));
    // The field grows back to its text from (0, 0).
    m_titleField->SetSize(math::Vec2(0, 0));
    m_titleField->SetEditing(false);
    // A drag on the title moves the window; clicks start and end editing.
    m_titleField->m_editOnDrag = false;
    m_titleField->m_editOnClick = true;
    m_titleField->m_toggleEditOnClick = true;
    const gui::LookAndFeel& look = *gui::LookAndFeel::GetInstance();
    m_titleField->SetBorder(look.GetDefaultBorder());
    m_titleField->OnResize();
    SetBorder(look.GetTitleBarBorder());
    SetLayout(gui::LayoutPtr(new gui::BorderLayout(vertical ? kColumn : kRow, 0)));
    OnResize();
    // A vertical bar still owns its title field, so GetTitleField is never null; the field is just
    // not a child.
    if (!vertical)
        AddChild(gui::ComponentPtr(m_titleField.Get()));
    AddChild(m_buttons);
}

TitleBar::~TitleBar() = default;

void TitleBar::AddButton(const gui::ComponentPtr& button)
{
    m_buttons->AddChild(button);
}

void TitleBar::ResetSize()
{
    m_titleField->SetSize(math::Vec2(0, 0));
    m_buttons->SetSize(math::Vec2(0, 0));
    SetSize(math::Vec2(0, 0));
}

} // namespace app
