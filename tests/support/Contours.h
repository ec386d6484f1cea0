/*
 * Builds a math::Vec2List from a braced list of points, appended in the order given.
 */
#pragma once

#include "math/Vec2List.h"

#include <initializer_list>

namespace testsupport
{

inline math::Vec2List Contour(std::initializer_list<math::Vec2> points)
{
    math::Vec2List list;
    for (const math::Vec2& p : points)
        list.push_back(p);
    return list;
}

} // namespace testsupport
