#pragma once

#include "gui/Component.h"
#include "gui/components/Checkbox.h"

#include <vector>

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The collision groups A to G of a group's shapes and laser pens, one check box per bit of
// their "collideSet": on when every one has the bit, off when none has it, mixed otherwise. A
// click sets or clears that bit in every one; bits above 6 are left alone. The attributes are
// gathered once, and followed through their change callbacks.
class CollideSetMenu : public gui::Component
{
public:
    static const int kGroupCount = 7;

    explicit CollideSetMenu(const GroupPtr& group);
    ~CollideSetMenu() override;

    void UpdateBoxes();
    // Run by box i after its state changed; a mixed box writes nothing.
    void ToggleBit(int bit);

    const std::vector<gui::CheckboxPtr>& GetBoxes() const { return m_boxes; }

private:
    std::vector<gui::CheckboxPtr> m_boxes;
    std::vector<util::SharedPtr<script::TAttrib<int>>> m_attribs;
    // Cleared while the menu itself sets box states or values, so that neither echoes back.
    bool m_listening = true;
};

using CollideSetMenuPtr = util::SharedPtr<CollideSetMenu>;

} // namespace app
