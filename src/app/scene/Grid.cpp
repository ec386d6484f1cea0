/*
 * Settings held as reflected attributes, with defaults given here, and the arithmetic that turns
 * them into a spacing and rounds positions to it.
 */
#include "app/scene/Grid.h"

#include "app/base/Shell.h"

#include <cmath>

namespace app
{

Grid::Grid()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_grid(script::CreateAttrib(this, "grid", false)),
      m_snap(script::CreateAttrib(this, "snap", true)),
      m_base(script::CreateAttrib(this, "base", 4)),
      m_scale(script::CreateAttrib(this, "scale", 1.0f))
{
    SetReflectedName("Grid");
}

Grid::~Grid() = default;

math::real Grid::GetSpacing() const
{
    const float length = GetShell().GetCentimeter() * m_scale.Get();
    const float base = float(m_base.Get());
    // Rounds the exponent, not the length: base 4 and length 40 give log 2.66, exponent 3, spacing
    // 64.
    return std::pow(base, std::floor(std::log(length) / std::log(base) + 0.5f));
}

math::real Grid::SnapValue(math::real value) const
{
    const math::real spacing = GetSpacing();
    // With spacing 4, 6 goes to 8 and -6 to -4.
    return std::floor(value / spacing + 0.5f) * spacing;
}

math::Vec2 Grid::SnapPosition(const math::Vec2& position) const
{
    return math::Vec2(SnapValue(position.x), SnapValue(position.y));
}

} // namespace app
