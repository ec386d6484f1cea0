/*
 * Builds, from the lowest level up, the boxes that ForEachEdgeNear descends. Box r of a level
 * covers the entries from r * kRun on in the level below, so VisitRuns finds them by index alone
 * and the boxes must stay in order.
 */
#include "geom/EdgeRunBoxes.h"

#include <algorithm>

namespace geom
{

EdgeRunBoxes::EdgeRunBoxes(const math::Vec2List& contour, bool closed)
{
    const int n = int(contour.size());
    m_edges = n < 2 ? 0 : (closed ? n : n - 1);
    // With no edges m_levels stays empty, which ForEachEdgeNear tests before it reads the top
    // level.
    if (m_edges == 0)
        return;
    std::vector<Box> runs;
    runs.reserve((m_edges + kRun - 1) / kRun);
    for (int first = 0; first < m_edges; first += kRun)
    {
        const int end = std::min(first + kRun, m_edges);
        Box box{contour[first].x, contour[first].y, contour[first].x, contour[first].y};
        // Includes point end, where the run's last edge ends: with 10 closed points the runs take
        // points 0 to 8, then 8, 9 and 0.
        for (int i = first + 1; i <= end; ++i)
        {
            const math::Vec2 p = contour[i == n ? 0 : i];
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
        runs.push_back(box);
    }
    m_levels.push_back(std::move(runs));
    // 100 edges give 13 boxes, then 2, and the loop stops.
    while (m_levels.back().size() > size_t(kRun))
    {
        const std::vector<Box>& below = m_levels.back();
        std::vector<Box> above;
        above.reserve((below.size() + kRun - 1) / kRun);
        for (size_t first = 0; first < below.size(); first += kRun)
        {
            Box box = below[first];
            for (size_t r = first + 1; r < std::min(first + kRun, below.size()); ++r)
            {
                box.minX = std::min(box.minX, below[r].minX);
                box.minY = std::min(box.minY, below[r].minY);
                box.maxX = std::max(box.maxX, below[r].maxX);
                box.maxY = std::max(box.maxY, below[r].maxY);
            }
            above.push_back(box);
        }
        // May reallocate m_levels, so the reference below must not be used after this.
        m_levels.push_back(std::move(above));
    }
    m_bounds = m_levels.back()[0];
    for (const Box& box : m_levels.back())
    {
        m_bounds.minX = std::min(m_bounds.minX, box.minX);
        m_bounds.minY = std::min(m_bounds.minY, box.minY);
        m_bounds.maxX = std::max(m_bounds.maxX, box.maxX);
        m_bounds.maxY = std::max(m_bounds.maxY, box.maxY);
    }
}

} // namespace geom
