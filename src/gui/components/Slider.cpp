#include "gui/components/Slider.h"

#include "appgui/LuckyAim.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace gui
{

namespace
{

// From the component's left and right edges to the track's ends.
const math::real kTrackInset = 5;
// The band the track covers across, as fractions of the height.
const math::real kTrackTop = 0.15f;
const math::real kTrackBottom = 0.85f;
const math::real kKnobHalfWidth = 3;
const math::real kKnobHalfHeight = 7;

// The track's ends are drawn darker than the GUI's background.
math::Vec4 TrackColor()
{
    const math::Vec4 background = LookAndFeel::GetInstance()->GetBackgroundColor();
    return math::Vec4(background.x * 0.8f, background.y * 0.8f, background.z * 0.8f, background.w);
}

} // namespace

Slider::Slider(double min, double max)
    : Component(LayoutPtr()), m_leftColor(TrackColor()), m_rightColor(m_leftColor), m_min(min),
      m_max(max), m_value((min + max) / 2), m_logarithmic(false), m_dragging(false)
{
    CODE_ASSERT(min < max);
    SetSize(math::Vec2(196, 16));
}

Slider::~Slider() = default;

void Slider::SetValue(double value)
{
    // NaN on either side fails the comparison: a NaN is always a change.
    if (value == m_value)
        return;
    StoreValue(value);
    OnValueChanged();
}

void Slider::SetDefaultValue(double value)
{
    m_defaultValue = value;
    if (HasTranslation("Slider_Tooltip"))
        SetTooltip(Translate("Slider_Tooltip"));
}

void Slider::SetLogarithmic(bool logarithmic)
{
    if (logarithmic)
        CODE_ASSERT(m_min > 0);
    m_logarithmic = logarithmic;
}

// A track shorter than one unit counts as one unit long, so that positions stay finite.
std::pair<math::real, math::real> Slider::GetTrackRange() const
{
    const math::real x0 = kTrackInset;
    const math::real x1 = std::max(GetSize().x - kTrackInset, x0 + 1);
    return {x0, x1};
}

math::real Slider::ValueToPosition() const
{
    if (std::isnan(m_value))
        return math::NaN();
    const double v = std::clamp(m_value, m_min, m_max);
    const float t =
        m_logarithmic
            ? float((std::log10(v) - std::log10(m_min)) / (std::log10(m_max) - std::log10(m_min)))
            : float((v - m_min) / (m_max - m_min));
    const auto [x0, x1] = GetTrackRange();
    return (1 - t) * x0 + t * x1;
}

double Slider::PositionToValue(math::real x) const
{
    const auto [x0, x1] = GetTrackRange();
    const double t = (double(x) - x0) / (double(x1) - x0);
    if (t <= 0)
        return m_lowEndValue.value_or(m_min);
    if (t >= 1)
        return m_highEndValue.value_or(m_max);
    const double value = m_logarithmic
                             ? std::pow(10.0, (1 - t) * std::log10(m_min) + t * std::log10(m_max))
                             : (1 - t) * m_min + t * m_max;
    return std::clamp(value, m_min, m_max);
}

// At the track's ends the window reaches the end value, so an infinite end is taken whole.
void Slider::SetValueFromPoint(const math::Vec2& point)
{
    const math::Vec2 local = math::TransformPoint(GetTransform(), point);
    const math::real halfPixel = 0.5f / GUI::GetInstance()->GetScale();
    const double a = PositionToValue(local.x - halfPixel);
    const double b = PositionToValue(local.x + halfPixel);
    // Single precision, as the float attributes that sliders edit keep it.
    SetValue(float(appgui::SimplestNumberInRange(a, b)));
}

void Slider::OnDragStart(const input::DragEvent& event)
{
    Component::OnDragStart(event);
    if (event.handled || event.key != input::Key::MOUSE_LEFT || !Contains(event.start))
        return;
    m_dragging = true;
    OnChangeBegin();
    SetValueFromPoint(input::Input::GetInstance()->GetMousePos());
    event.SetHandled(true);
}

// The pointer may leave the slider: beyond the track's ends the end values hold.
void Slider::OnDrag(const input::DragEvent& event)
{
    Component::OnDrag(event);
    if (event.handled || !m_dragging || event.key != input::Key::MOUSE_LEFT)
        return;
    SetValueFromPoint(event.position);
    event.SetHandled(true);
}

void Slider::OnDragEnd(const input::DragEvent& event)
{
    Component::OnDragEnd(event);
    if (event.handled || !m_dragging || event.key != input::Key::MOUSE_LEFT)
        return;
    OnChangeEnd();
    m_dragging = false;
    event.SetHandled(true);
}

void Slider::OnClick(const input::ClickEvent& event)
{
    Component::OnClick(event);
    if (event.handled || event.count != 1 || !IsMouseOver())
        return;
    if (event.key == input::Key::MOUSE_LEFT)
    {
        OnChangeBegin();
        SetValueFromPoint(event.position);
        OnChangeEnd();
        event.SetHandled(true);
    }
    // NaN counts as different from the default.
    else if (event.key == input::Key::MOUSE_MIDDLE && m_defaultValue &&
             !(*m_defaultValue == m_value))
    {
        OnChangeBegin();
        SetValue(*m_defaultValue);
        OnChangeEnd();
        event.SetHandled(true);
    }
}

void Slider::DrawComp()
{
    Component::DrawComp();
    const rendering::KeepColor kept;
    const auto [x0, x1] = GetTrackRange();
    if (!DrawTexture(x0, x1))
        DrawColors(kept.Get(), x0, x1);
    DrawKnob(kept.Get());
}

// Only a texture of its own: a handle that shows the placeholder of a failed image draws the
// colours instead.
bool Slider::DrawTexture(math::real x0, math::real x1) const
{
    const rendering::TexturePtr texture = rendering::UsableTexture(m_texture);
    if (!texture)
        return false;
    const math::real height = GetSize().y;
    texture->Bind();
    rendering::Renderer::GetInstance()->DrawTexturedRect(x0, kTrackTop * height, x1 - x0,
                                                         (kTrackBottom - kTrackTop) * height, 1, 1);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Two quads, the colours blended from the start through the middle to the end.
void Slider::DrawColors(const math::Vec4& color, math::real x0, math::real x1) const
{
    struct Stop
    {
        math::real x;
        math::Vec4 color;
    };
    const math::Vec4 middle = m_middleColor.value_or((m_leftColor + m_rightColor) * 0.5f);
    const Stop stops[] = {{x0, m_leftColor}, {(x0 + x1) / 2, middle}, {x1, m_rightColor}};
    const math::real height = GetSize().y;
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    rendering::GLFunctions& gl = rendering::GL();
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Begin(GL_QUAD_STRIP);
    for (const Stop& stop : stops)
    {
        renderer.SetColor(math::Multiply(color, stop.color));
        gl.Vertex2f(stop.x, kTrackTop * height);
        gl.Vertex2f(stop.x, kTrackBottom * height);
    }
    gl.End();
}

void Slider::DrawKnob(const math::Vec4& color) const
{
    const math::real k = ValueToPosition();
    if (std::isnan(k))
        return;
    math::Vec4 knob = math::Multiply(color, LookAndFeel::GetInstance()->GetForegroundColor());
    knob.w *= 0.8f;
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetColor(knob);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
    const math::real middle = GetSize().y / 2;
    renderer.DrawTexturedRect(k - kKnobHalfWidth, middle - kKnobHalfHeight, 2 * kKnobHalfWidth,
                              2 * kKnobHalfHeight, 1, 1);
}

} // namespace gui
