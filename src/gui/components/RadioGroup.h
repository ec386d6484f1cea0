#pragma once

#include "gui/Forward.h"
#include "util/CallbackSet.h"
#include "util/Pointee.h"

#include <set>

namespace gui
{

// Radio buttons of which at most one is selected. The buttons hold the group and leave it as
// they die, so it only ever knows live ones; the first to join becomes the selection.
class RadioGroup : public util::Pointee
{
public:
    RadioGroup();
    ~RadioGroup() override;

    // Null selects nothing; selecting the selection does nothing.
    void Select(AbstractRadioButton* button);
    void Add(AbstractRadioButton* button);
    // The selection moves on to another member, or to none.
    void Remove(AbstractRadioButton* button);
    AbstractRadioButton* GetSelected() const { return m_selected; }

    // Called after every change of the selection.
    util::CallbackSet m_selectionCallbacks;

private:
    AbstractRadioButton* m_selected;
    std::set<AbstractRadioButton*> m_buttons;
};

using RadioGroupPtr = util::SharedPtr<RadioGroup>;

} // namespace gui
