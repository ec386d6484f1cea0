#pragma once

#include "gui/Component.h"
#include "gui/components/RadioButton.h"
#include "gui/components/RadioGroup.h"

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

// "Level:" over the simple, medium and advanced buttons of the application GUI's "level"
// (1, 2, 3). It follows "level" whoever sets it; choosing another level sets it, and the GUI
// then rebuilds its windows, this chooser's included.
class GUILevelChooser : public gui::Component
{
public:
    using RadioButtonPtr = util::SharedPtr<gui::RadioButton>;

    GUILevelChooser();
    // Leaves the group's callbacks first: the buttons dying with it move the selection.
    ~GUILevelChooser() override;

    // Below 2 simple, 2 medium, above 2 advanced.
    void OnLevelChanged();
    // Sets "level" unless it holds the selected button's level already, or the selection
    // only shows it.
    void OnSelect();

    const gui::RadioGroupPtr& GetGroup() const { return m_group; }
    const RadioButtonPtr& GetSimpleButton() const { return m_simple; }
    const RadioButtonPtr& GetMediumButton() const { return m_medium; }
    const RadioButtonPtr& GetAdvancedButton() const { return m_advanced; }

private:
    gui::RadioGroupPtr m_group;
    RadioButtonPtr m_simple;
    RadioButtonPtr m_medium;
    RadioButtonPtr m_advanced;
    util::SharedPtr<script::TAttrib<int>> m_level;
    util::CallbackPtr m_selectCallback;
    // Set while the buttons show "level": a level outside 1 to 3 shown would otherwise be
    // written back as 1 or 3.
    bool m_showingLevel = false;
};

using GUILevelChooserPtr = util::SharedPtr<GUILevelChooser>;

} // namespace app
