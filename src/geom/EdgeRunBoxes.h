#pragma once

#include "math/Vec2List.h"

#include <vector>

namespace geom
{

// Boxes around runs of consecutive edges of one contour, and boxes around runs of those above
// them: a search along a short segment visits the few edges near it instead of every edge.
// Neighbouring edges of an outline lie near each other, so the runs' boxes stay small.
class EdgeRunBoxes
{
public:
    EdgeRunBoxes() = default;
    // Edge i runs from point i to point i + 1; closed adds the edge from the last point back
    // to the first.
    EdgeRunBoxes(const math::Vec2List& contour, bool closed);

    // Calls visit(i) for every edge i, in rising order, whose run's box meets the closed box
    // from lo to hi (some edges of such a run may lie outside it).
    template <class Visit> void ForEachEdgeNear(math::Vec2 lo, math::Vec2 hi, Visit&& visit) const
    {
        if (!m_levels.empty() && !(m_bounds.minX > hi.x || m_bounds.maxX < lo.x ||
                                   m_bounds.minY > hi.y || m_bounds.maxY < lo.y))
        {
            const int top = int(m_levels.size()) - 1;
            VisitRuns(top, 0, int(m_levels[top].size()), lo, hi, visit);
        }
    }

private:
    struct Box
    {
        float minX, minY, maxX, maxY;
    };
    // Edges in a run of the lowest level, and runs in a run of the level above.
    static const int kRun = 8;

    template <class Visit>
    void VisitRuns(int level, int first, int end, math::Vec2 lo, math::Vec2 hi, Visit& visit) const
    {
        const Box* boxes = m_levels[level].data();
        for (int r = first; r < end; ++r)
        {
            const Box& box = boxes[r];
            if (box.minX > hi.x || box.maxX < lo.x || box.minY > hi.y || box.maxY < lo.y)
                continue;
            const int below = level == 0 ? m_edges : int(m_levels[level - 1].size());
            const int runEnd = (r + 1) * kRun < below ? (r + 1) * kRun : below;
            if (level > 0)
                VisitRuns(level - 1, r * kRun, runEnd, lo, hi, visit);
            else
                for (int i = r * kRun; i < runEnd; ++i)
                    visit(i);
        }
    }

    // Level 0 boxes the runs of edges, each level above the runs of the one below; the top
    // holds at most kRun boxes.
    std::vector<std::vector<Box>> m_levels;
    // The box of the whole contour, which most searches along a far segment miss.
    Box m_bounds{};
    int m_edges = 0;
};

} // namespace geom
