#pragma once

#include "gui/Component.h"
#include "math/Matrix4.h"

namespace gui
{

// A component drawn as if it hung from its top edge (or its left edge, sideways) on a damped
// spring: the hanging edge follows every move at once while the far edge trails behind and
// swings into place, and the first placement unrolls it from the hanging edge. Purely drawn:
// the position, size, hit tests and children stay as the component's.
class WobbleComponent : public Component
{
public:
    WobbleComponent();
    ~WobbleComponent() override;

    // The spring starts at rest where the component is; switched off, the next placement
    // unrolls it again.
    void SetWobble(bool on);
    bool IsWobbleOn() const { return m_wobble; }
    // Hung from the left edge instead of the top edge.
    void SetSideways(bool sideways) { m_sideways = sideways; }

    void Draw() override;
    // Integrates the spring in equal sub-steps of at most 0.05 s and builds the deformation.
    void Update(math::real dt) override;
    // The first placement starts the spring point one outer height above the top edge.
    void SetPosition(const math::Vec2& position) override;

    const math::Vec2& GetAnchor() const { return m_anchor; }
    const math::Vec2& GetVelocity() const { return m_velocity; }

private:
    void BuildDeformation();

    math::Vec2 m_anchor;
    math::Vec2 m_velocity;
    math::Mat4 m_deform;
    bool m_placed;
    bool m_wobble;
    bool m_sideways;
};

} // namespace gui
