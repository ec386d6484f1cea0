#pragma once

#include "geom/EdgeRunBoxes.h"
#include "geom/Poly.h"

#include <vector>

namespace app
{

// A surface list with boxes around runs of each contour's edges, for the searches that ask it
// again and again: one along a short segment tests only the edges near it. The list must
// outlive the index unchanged.
class CrossingIndex
{
public:
    explicit CrossingIndex(const geom::SurfaceList& surfaces);

    const geom::SurfaceList& GetSurfaces() const { return *m_surfaces; }
    const geom::EdgeRunBoxes& GetBoxes(int contour) const { return m_boxes[contour]; }
    // The largest magnitude of any coordinate.
    math::real GetLargest() const { return m_largest; }

private:
    const geom::SurfaceList* m_surfaces;
    std::vector<geom::EdgeRunBoxes> m_boxes;
    math::real m_largest = 0;
};

} // namespace app
