/*
 * Keeps the radio button and the tool's operation in step in both directions: a click writes the
 * button's operation into the tool, and each update selects the button whose operation the tool
 * holds. The tool's value decides, and the selection of the group follows it.
 */
#include "app/widgets/CSGOpRadioButton.h"

#include "app/tools/CSGTool.h"
#include "gui/Layout.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "rendering/Renderer.h"

namespace app
{

namespace
{

const math::real kIconSide = 32;
const float kUnselectedBrightness = 0.5f;

} // namespace

CSGOpRadioButton::CSGOpRadioButton(const gui::RadioGroupPtr& group, const util::String& iconName,
                                   const util::String& label, CSGTool* tool,
                                   CSG::Operation operation)
    : AbstractRadioButton(group), m_tool(tool), m_operation(operation)
{
    SetLayout(gui::LayoutPtr(new gui::ListLayout(0, 0)));
    DoLayout();
    const gui::IconPtr icon(new gui::Icon(iconName));
    icon->SetSize(math::Vec2(kIconSide, kIconSide));
    AddChild(icon);
    AddChild(gui::ComponentPtr(new gui::Label(label, math::Vec4(1, 1, 1, 1))));
    // Selecting here makes the panel right from its first frame, before any update has run.
    if (m_tool->m_operation == m_operation)
        GetGroup()->Select(this);
}

CSGOpRadioButton::~CSGOpRadioButton() = default;

// Another copy of the panel may have changed the operation.
void CSGOpRadioButton::Update(math::real dt)
{
    AbstractRadioButton::Update(dt);
    if (m_tool->m_operation == m_operation)
        GetGroup()->Select(this);
}

// Held while the callbacks run, which may drop the panel.
void CSGOpRadioButton::Click()
{
    const util::LockPtr<AbstractButton> hold(util::WeakPtr<AbstractButton>(this));
    AbstractRadioButton::Click();
    // Written after the base class's click, so callbacks run by that click still read the tool's
    // former operation.
    m_tool->m_operation = m_operation;
}

void CSGOpRadioButton::Draw()
{
    const rendering::KeepColor kept;
    if (!IsSelected())
    {
        // Scales the colour in force instead of setting a fixed one, so an outer tint stays and
        // alpha passes unchanged: (1, 1, 1, 0.8) becomes (0.5, 0.5, 0.5, 0.8).
        const math::Vec4 colour = kept.Get();
        rendering::Renderer::GetInstance()->SetColor(
            math::Vec4(colour.x * kUnselectedBrightness, colour.y * kUnselectedBrightness,
                       colour.z * kUnselectedBrightness, colour.w));
    }
    AbstractRadioButton::Draw();
}

} // namespace app
