/*
 * Builds the edge-run boxes in contour order, so one number indexes both lists, and records the
 * largest absolute coordinate, 0 without points.
 */
#include "app/scene/CrossingIndex.h"

#include <algorithm>
#include <cmath>

namespace app
{

CrossingIndex::CrossingIndex(const geom::SurfaceList& surfaces) : m_surfaces(&surfaces)
{
    m_boxes.reserve(surfaces.size());
    for (const math::Vec2List& contour : surfaces)
    {
        m_boxes.emplace_back(contour, true);
        for (const math::Vec2& p : contour)
            m_largest = std::max(m_largest, std::max(std::fabs(p.x), std::fabs(p.y)));
    }
}

} // namespace app
