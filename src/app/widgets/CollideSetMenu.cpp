/*
 * Turns one bit set per entity into a row of three-state boxes and back. The constructor gathers
 * the attributes; from then on UpdateBoxes folds their values into box states, and ToggleBit
 * writes a single bit to all of them. Each direction can set off the other through callbacks,
 * which a shared listening flag and the skipping of unchanged values bring to an end.
 */
#include "app/widgets/CollideSetMenu.h"

#include "app/base/Language.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/scene/Group.h"
#include "script/TypedAttributes.h"
#include "util/Assert.h"

namespace app
{

namespace
{

// Seven groups give 127, that is bits 0 to 6.
const int kAllGroups = (1 << CollideSetMenu::kGroupCount) - 1;

// The flag as it was before, whatever leaves the scope.
class ListeningPause
{
public:
    // Pauses may nest: an inner one saves false and puts false back, so listening resumes only
    // when the outermost ends.
    explicit ListeningPause(bool& listening) : m_listening(listening), m_saved(listening)
    {
        m_listening = false;
    }
    ~ListeningPause() { m_listening = m_saved; }
    ListeningPause(const ListeningPause&) = delete;
    ListeningPause& operator=(const ListeningPause&) = delete;

private:
    bool& m_listening;
    bool m_saved;
};

// The shape's attribute is reached by name, the laser pen's is public; other entities have
// none.
util::SharedPtr<script::TAttrib<int>> CollideSetOf(const EntityPtr& entity)
{
    if (const auto* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
        return util::SharedPtrDynamicCast<script::TAttrib<int>>(shape->FindVariable("collideSet"));
    if (const auto* pen = dynamic_cast<const LaserPenEntity*>(entity.Get()))
        return pen->m_collideSet.GetPtr();
    return util::SharedPtr<script::TAttrib<int>>();
}

} // namespace

CollideSetMenu::CollideSetMenu(const GroupPtr& group)
    : gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0)))
{
    for (const EntityPtr& entity : group->m_entities)
        if (const util::SharedPtr<script::TAttrib<int>> attrib = CollideSetOf(entity))
        {
            attrib->AddCallback(util::MakeCallback(&CollideSetMenu::UpdateBoxes, this));
            m_attribs.push_back(attrib);
        }
    const util::String name = Language::GetInstance()->Translate("CollisionGroup") + " ";
    for (int i = 0; i < kGroupCount; ++i)
    {
        const gui::CheckboxPtr box(new gui::Checkbox(name + char('A' + i)));
        box->AddCallback(util::MakeCallback(&CollideSetMenu::ToggleBit, this, i));
        AddChild(box);
        m_boxes.push_back(box);
    }
    // The callbacks report later changes only, so the first states have to be set here.
    UpdateBoxes();
}

CollideSetMenu::~CollideSetMenu() = default;

void CollideSetMenu::UpdateBoxes()
{
    if (!m_listening)
        return;
    const ListeningPause pause(m_listening);
    // Both start full: one keeps the bits that every value has, the other those that every value
    // lacks. Values 3 and 5 leave 1 and 120, so A is on, B and C are mixed and D to G are off.
    int all = kAllGroups;
    int none = kAllGroups;
    for (const util::SharedPtr<script::TAttrib<int>>& attrib : m_attribs)
    {
        const int value = attrib->Get();
        all &= value;
        none &= ~value;
    }
    for (int i = 0; i < kGroupCount; ++i)
    {
        const int mask = 1 << i;
        const bool everyone = (all & mask) != 0;
        const bool nobody = (none & mask) != 0;
        // Without attributes both masks stay full, so each bit counts as held by everyone and by
        // nobody. Testing the two together makes such a box mixed instead of on.
        const int state = everyone && !nobody   ? gui::AbstractToggleButton::On
                          : nobody && !everyone ? gui::AbstractToggleButton::Off
                                                : gui::AbstractToggleButton::Mixed;
        m_boxes[size_t(i)]->SetState(state);
    }
}

// A click never leaves a box mixed (it turns mixed into on), so a mixed box was set so by
// UpdateBoxes, and the values already agree with what it shows.
void CollideSetMenu::ToggleBit(int bit)
{
    CODE_ASSERT(bit >= 0 && bit < kGroupCount);
    const int state = m_boxes[size_t(bit)]->GetState();
    if (state == gui::AbstractToggleButton::Mixed)
        return;
    const int mask = 1 << bit;
    {
        // Without the pause, the first value set would refresh the boxes while later attributes
        // still hold the old bit, and the clicked box would turn mixed halfway.
        const ListeningPause pause(m_listening);
        for (const util::SharedPtr<script::TAttrib<int>>& attrib : m_attribs)
        {
            const int value = attrib->Get();
            const int changed =
                state == gui::AbstractToggleButton::On ? value | mask : value & ~mask;
            if (changed != value)
                attrib->Set(changed);
        }
    }
    // Still false when UpdateBoxes itself set the box and so led here; its own loop then goes on
    // with the remaining boxes.
    if (m_listening)
        UpdateBoxes();
}

} // namespace app
