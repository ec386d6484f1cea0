#pragma once

#include "app/widgets/CodeWriter.h"
#include "app/widgets/ColorChooser.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/EntityInfo.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/InfoLabel.h"
#include "app/widgets/SeparatorLines.h"
#include "app/widgets/SimPlayPauseButton.h"
#include "app/widgets/UndoRedoButtons.h"
#include "app/widgets/UndoRedoListButtons.h"
#include "gui/components/Label.h"

#include <vector>

namespace input
{
class ButtonInput;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The "Clone" entry of the entity menu: a click clones the group.
class CloneButton : public IconButton
{
public:
    explicit CloneButton(const GroupPtr& group);
    ~CloneButton() override;
};

// Shows the keys of the first of the chords it stands for. The chords belong to others, who
// keep them alive while the selector lives.
class ButtonSelector : public gui::Label
{
public:
    explicit ButtonSelector(const std::vector<input::ButtonInput*>& inputs);
    ~ButtonSelector() override;

    void UpdateText();

private:
    std::vector<input::ButtonInput*> m_inputs;
};

} // namespace app
