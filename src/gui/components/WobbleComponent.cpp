#include "gui/components/WobbleComponent.h"

#include "rendering/GL.h"

#include <algorithm>
#include <cmath>

namespace gui
{

namespace
{

const math::real kMaxStep = 0.05f;
// Per second squared and per second: under-damped, settled within about half a second.
const math::real kStiffness = 300;
const math::real kDamping = 20;

} // namespace

WobbleComponent::WobbleComponent()
    : Component(LayoutPtr()), m_anchor(GetPosition()), m_velocity(0, 0), m_placed(false),
      m_wobble(true), m_sideways(false)
{
}

WobbleComponent::~WobbleComponent() = default;

void WobbleComponent::SetWobble(bool on)
{
    m_wobble = on;
    m_velocity = math::Vec2(0, 0);
    m_anchor = GetPosition();
    if (!on)
        m_placed = false;
}

void WobbleComponent::SetPosition(const math::Vec2& position)
{
    Component::SetPosition(position);
    if (m_placed)
        return;
    m_placed = true;
    m_anchor = math::Vec2(position.x, position.y - GetOuterSize().y);
}

void WobbleComponent::Update(math::real dt)
{
    Component::Update(dt);
    // A NaN step would leave the spring NaN for good.
    if (!std::isfinite(dt))
        dt = 0;
    if (!m_wobble)
    {
        m_anchor = GetPosition();
        m_velocity = math::Vec2(0, 0);
        return;
    }
    const int steps = std::max(1, int(std::ceil(dt / kMaxStep)));
    const math::real h = dt / math::real(steps);
    const math::Vec2 p = GetPosition();
    math::Vec2 a = m_anchor;
    math::Vec2 v = m_velocity;
    for (int i = 0; i < steps; ++i)
    {
        v.x += h * (kStiffness * (p.x - a.x) - kDamping * v.x);
        v.y += h * (kStiffness * (p.y - a.y) - kDamping * v.y);
        a.x += h * v.x;
        a.y += h * v.y;
    }
    m_anchor = a;
    m_velocity = v;
    BuildDeformation();
}

// The hanging edge stays and the far edge is drawn at the spring point; a component without
// extent along the hanging direction is drawn undeformed.
void WobbleComponent::BuildDeformation()
{
    m_deform = math::Mat4();
    const math::Vec2 d = GetPosition() - m_anchor;
    const math::Vec2 outer = GetOuterSize();
    if (m_sideways)
    {
        if (!(outer.x > 0))
            return;
        m_deform(0, 0) = 1 - d.x / outer.x;
        m_deform(1, 0) = -d.y / outer.x;
    }
    else
    {
        if (!(outer.y > 0))
            return;
        m_deform(0, 1) = -d.x / outer.y;
        m_deform(1, 1) = 1 - d.y / outer.y;
    }
}

void WobbleComponent::Draw()
{
    if (!m_wobble)
    {
        Component::Draw();
        return;
    }
    const math::Vec2 inset = GetTopLeftInset();
    const rendering::MatrixScope matrix;
    rendering::GL().Translatef(-inset.x, -inset.y, 0);
    math::glMultMatrix(m_deform);
    rendering::GL().Translatef(inset.x, inset.y, 0);
    Component::Draw();
}

} // namespace gui
