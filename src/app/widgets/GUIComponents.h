#pragma once

#include "app/widgets/AttractTypeSelector.h"
#include "app/widgets/AttribTextfield.h"
#include "app/widgets/CSGOpRadioButton.h"
#include "app/widgets/CodeWriter.h"
#include "app/widgets/CollideSetMenu.h"
#include "app/widgets/ColorChooser.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/EntityInfo.h"
#include "app/widgets/GUILevelChooser.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/IconAttribToggleButton.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/InfoLabel.h"
#include "app/widgets/InputSelectors.h"
#include "app/widgets/MassSlider.h"
#include "app/widgets/SeparatorLines.h"
#include "app/widgets/SimPlayPauseButton.h"
#include "app/widgets/ToolIcon.h"
#include "app/widgets/UndoRedoButtons.h"
#include "app/widgets/UndoRedoListButtons.h"
#include "app/widgets/ZoomSlider.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A white label of the key's translation, explained by the key + "_Tooltip" where the
// language has that text; added to the container.
gui::LabelPtr AddLabel(gui::Component& container, const util::String& key);

// The "Clone" entry of the entity menu: a click clones the group beside it; a left drag
// that starts on the button pulls a copy out into the scene through the clone tool, which
// stays inactive meanwhile, and places it at the release.
class CloneButton : public IconButton
{
public:
    explicit CloneButton(const GroupPtr& group);
    ~CloneButton() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;

private:
    bool m_dragging;
    GroupPtr m_group;
};

} // namespace app
