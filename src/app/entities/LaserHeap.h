#pragma once

#include "app/entities/LaserInfo.h"
#include "util/VectorPOD.h"

namespace app
{

// The pending segments of one beam, brightest on top: a binary max-heap on the value in one
// growing array, so that tracing allocates nothing per segment.
class LaserHeap
{
public:
    bool Empty() const { return m_items.size() == 0; }
    size_t Size() const { return m_items.size(); }
    const LaserInfo& Top() const { return m_items[0]; }
    // A new segment rises above a parent only when it is strictly brighter.
    void Push(const LaserInfo& info);
    LaserInfo Pop();

private:
    static math::real Key(const LaserInfo& info) { return info.hsv.z; }

    util::VectorPOD<LaserInfo> m_items;
};

} // namespace app
