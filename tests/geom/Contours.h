/*
 * Compares two contours for the geometry tests; on a mismatch the assertion message prints both
 * point lists in full through ToText.
 */
#pragma once

#include "math/Vec2List.h"
#include "support/Contours.h"

#include <gtest/gtest.h>

#include <sstream>

namespace geomtest
{

using testsupport::Contour;

inline std::string ToText(const math::Vec2List& points)
{
    std::ostringstream text;
    for (const math::Vec2& p : points)
        text << "(" << p.x << ", " << p.y << ") ";
    return text.str();
}

// Same points in the same order, each coordinate within the tolerance.
inline ::testing::AssertionResult ContoursNear(const math::Vec2List& actual,
                                               const math::Vec2List& expected, float tolerance)
{
    // A size mismatch clears the flag before the loop, so neither list is indexed past its end. A
    // tolerance of 0 asks for equal coordinates, and a NaN fails at any tolerance.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = std::fabs(actual[i].x - expected[i].x) <= tolerance &&
               std::fabs(actual[i].y - expected[i].y) <= tolerance;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << ToText(actual) << "\nwanted " << ToText(expected);
}

} // namespace geomtest
