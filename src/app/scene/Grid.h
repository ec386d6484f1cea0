#pragma once

#include "math/Vector2.h"
#include "physics/Forward.h"
#include "script/Reflected.h"
#include "script/TypedAttributes.h"

namespace app
{

// "Grid": the settings of the world grid and the snaps that positions pass through. Kept by
// the application only, never published, so no script reaches it. The drawing tools' snaps
// give every point back unchanged, whatever the settings say.
class Grid : public script::Reflected
{
public:
    Grid();
    ~Grid() override;

    math::Vec2 Snap(const math::Vec2& point) const { return point; }
    // A joint's point on the shape.
    math::Vec2 SnapJoint(const math::Vec2& point, const physics::GeomPtr& /*geom*/) const
    {
        return point;
    }

    // The power of "base" nearest, in logarithm, to a screen centimetre times "scale".
    math::real GetSpacing() const;
    // The nearest multiple of the spacing, halves going up.
    math::real SnapValue(math::real value) const;
    math::Vec2 SnapPosition(const math::Vec2& position) const;

    bool IsShown() const { return m_grid.Get(); }
    bool IsSnapping() const { return m_snap.Get(); }
    int GetBase() const { return m_base.Get(); }
    math::real GetScale() const { return m_scale.Get(); }

private:
    script::AttribHandle<bool> m_grid;
    script::AttribHandle<bool> m_snap;
    script::AttribHandle<int> m_base;
    script::AttribHandle<float> m_scale;
};

} // namespace app
