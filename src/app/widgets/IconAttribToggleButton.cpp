/*
 * Shows a boolean attribute as a picture button and writes the user's choice back to it. The
 * button does not change its own picture on a click: ApplyState sets the attribute, and the
 * attribute's callback runs UpdateFromAttrib, which swaps the texture. Draw then takes brightness
 * and frame from the button's state.
 */
#include "app/widgets/IconAttribToggleButton.h"

#include "app/widgets/GrayedTextureLoader.h"
#include "app/widgets/OuterFrame.h"
#include "gui/Layout.h"
#include "rendering/Renderer.h"
#include "script/TypedAttributes.h"

namespace app
{

namespace
{

const math::real kIconSide = 32;
const float kOffBrightness = 0.4f;
const float kFrameAlpha = 0.7f;

} // namespace

IconAttribToggleButton::IconAttribToggleButton(const util::String& iconName,
                                               const util::SharedPtr<script::TAttrib<bool>>& attrib)
    : m_attrib(attrib)
{
    m_texture = gui::LoadIconTexture(iconName);
    m_grayedTexture = GrayedTextureLoader::GetInstance()->Get(iconName);
    // State and picture are set directly here, since the callback that normally does it is
    // attached last.
    const bool on = m_attrib->Get();
    SetState(on ? On : Off);
    m_icon = gui::IconPtr(new gui::Icon(on ? m_texture : m_grayedTexture));
    m_icon->SetSize(math::Vec2(kIconSide, kIconSide));
    SetLayout(gui::LayoutPtr(new gui::ListLayout(1, 0)));
    DoLayout();
    AddChild(m_icon);
    m_attrib->AddCallback(util::MakeCallback(&IconAttribToggleButton::UpdateFromAttrib, this));
}

IconAttribToggleButton::~IconAttribToggleButton() = default;

void IconAttribToggleButton::UpdateFromAttrib()
{
    const bool on = m_attrib->Get();
    SetState(on ? On : Off);
    m_icon->SetTexture(on ? m_texture : m_grayedTexture);
}

// The attribute's callback brings the picture along.
void IconAttribToggleButton::ApplyState(int state)
{
    // A state other than On or Off reaches the base class but leaves the attribute as it was.
    AbstractToggleButton::ApplyState(state);
    if (state == On)
        m_attrib->Set(true);
    else if (state == Off)
        m_attrib->Set(false);
}

void IconAttribToggleButton::Draw()
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor kept;
    const bool on = GetState() == On;
    const float brightness = on ? 1.0f : kOffBrightness;
    // Only the alpha of the colour in force on entry is carried over, so the button fades with its
    // surroundings: at alpha 0.5 an off button is drawn with 0.4, 0.4, 0.4, 0.5.
    renderer.SetColor(math::Vec4(brightness, brightness, brightness, kept.Get().w));
    AbstractToggleButton::Draw();
    if (!on)
        return;
    const math::Vec4 colour = renderer.GetColor();
    // Scales the current alpha instead of replacing it: 0.5 gives the frame 0.35.
    renderer.SetColor(math::Vec4(colour.x, colour.y, colour.z, colour.w * kFrameAlpha));
    DrawOuterFrame(*this);
}

} // namespace app
