#pragma once

#include "math/Vector2.h"

namespace math
{

// Axis-aligned box. Default-constructed empty (min +infinity, max -infinity), so that the
// first added point becomes both corners.
struct BoundingBox2
{
    Vec2 min, max;

    constexpr BoundingBox2()
        : min(REAL_INFINITY, REAL_INFINITY), max(-REAL_INFINITY, -REAL_INFINITY)
    {
    }
    constexpr BoundingBox2(const Vec2& min_, const Vec2& max_) : min(min_), max(max_) {}

    void Add(const Vec2& p)
    {
        if (p.x < min.x)
            min.x = p.x;
        if (p.y < min.y)
            min.y = p.y;
        if (p.x > max.x)
            max.x = p.x;
        if (p.y > max.y)
            max.y = p.y;
    }

    // Both corners finite: false for the empty box.
    bool IsFinite() const { return math::IsFinite(min) && math::IsFinite(max); }

    // Touching boxes intersect.
    static bool Intersects(const BoundingBox2& a, const BoundingBox2& b)
    {
        return !(b.min.x > a.max.x || a.min.x > b.max.x || b.min.y > a.max.y || b.max.y < a.min.y);
    }
    bool Intersects(const BoundingBox2& other) const { return Intersects(*this, other); }
};

} // namespace math
