/*
 * Ties three radio buttons to one integer attribute of the application GUI, in both directions. A
 * click moves the group's selection, whose callback writes the matching number to the attribute; a
 * change of the attribute runs the other handler, which selects the matching button. That
 * selection would lead straight back to the writing side, so the two handlers share a flag that
 * ends the round trip there.
 */
#include "app/widgets/GUILevelChooser.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/widgets/Tooltip.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Label.h"
#include "script/ClassObject.h"
#include "script/TypedAttributes.h"
#include "util/ScopedFlag.h"

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);

GUILevelChooser::RadioButtonPtr AddButton(const gui::ComponentPtr& row, const char* key,
                                          const gui::RadioGroupPtr& group)
{
    const GUILevelChooser::RadioButtonPtr button(
        new gui::RadioButton(Language::GetInstance()->Translate(key), group));
    SetTranslatedTooltip(*button, key);
    row->AddChild(button);
    return button;
}

} // namespace

GUILevelChooser::GUILevelChooser()
    : gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))),
      m_group(new gui::RadioGroup), m_level(util::SharedPtrDynamicCast<script::TAttrib<int>>(
                                        GetShell().GetGUIObject().FindVariable("level")))
{
    SetBorder(gui::LookAndFeel::GetInstance()->GetSliderBorder());
    const gui::ComponentPtr row(new gui::Component(gui::LayoutPtr(new gui::ListLayout(0, 0))));
    m_simple = AddButton(row, "Level_Simple", m_group);
    m_medium = AddButton(row, "Level_Medium", m_group);
    m_advanced = AddButton(row, "Level_Advanced", m_group);
    AddChild(gui::ComponentPtr(
        new gui::Label(Language::GetInstance()->Translate("Level") + ":", kWhite)));
    AddChild(row);
    // Both handlers refer to the three buttons, so they are attached only once those exist. The
    // callback is kept in a member because the destructor has to remove this same one from the
    // group.
    m_selectCallback = util::MakeCallback(&GUILevelChooser::OnSelect, this);
    m_group->m_selectionCallbacks.Add(m_selectCallback);
    m_level->AddCallback(util::MakeCallback(&GUILevelChooser::OnLevelChanged, this));
    // Selects the button for the value the attribute already holds, without waiting for a change.
    OnLevelChanged();
}

GUILevelChooser::~GUILevelChooser()
{
    m_group->m_selectionCallbacks.Remove(m_selectCallback);
}

void GUILevelChooser::OnLevelChanged()
{
    const int level = m_level->Get();
    // Has to come before Select, which can run OnSelect before it returns; the flag lasts to the
    // end of this scope.
    const util::ScopedFlag showing(m_showingLevel);
    const RadioButtonPtr& button = level < 2 ? m_simple : level == 2 ? m_medium : m_advanced;
    m_group->Select(button.Get());
}

// Held while "level" is set: the rebuild that follows replaces the window body holding it.
void GUILevelChooser::OnSelect()
{
    if (m_showingLevel)
        return;
    const util::LockPtr<GUILevelChooser> hold(util::WeakPtr<GUILevelChooser>(this));
    const gui::AbstractRadioButton* selected = m_group->GetSelected();
    // The advanced button needs no test of its own: whatever is neither the simple nor the medium
    // one gives 3.
    const int level = selected == m_simple.Get() ? 1 : selected == m_medium.Get() ? 2 : 3;
    // Choosing the level already in force ends here, which spares the GUI a needless rebuild.
    if (level == m_level->Get())
        return;
    m_level->Set(level);
}

} // namespace app
