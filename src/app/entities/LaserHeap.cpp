/*
 * A binary max-heap in a flat array: Push and Pop keep each item's Key no smaller than those of
 * its children at 2i+1 and 2i+2, so the largest is at index 0. Items with equal keys come out in
 * no promised order.
 */
#include "app/entities/LaserHeap.h"

#include "util/Assert.h"

#include <utility>

namespace app
{

void LaserHeap::Push(const LaserInfo& info)
{
    m_items.push_back(info);
    size_t child = m_items.size() - 1;
    // Pushing key 8 onto 9, 5, 7 puts it at index 3; it passes 5 at index 1, stops below 9 and
    // leaves 9, 8, 7, 5.
    while (child > 0)
    {
        const size_t parent = (child - 1) / 2;
        if (!(Key(m_items[child]) > Key(m_items[parent])))
            break;
        std::swap(m_items[child], m_items[parent]);
        child = parent;
    }
}

LaserInfo LaserHeap::Pop()
{
    CODE_ASSERT(!Empty());
    const LaserInfo top = m_items[0];
    // The last item fills the root and sinks past its larger child: 9, 8, 7, 5 becomes 5, 8, 7 and
    // then 8, 5, 7. With one item the array is left empty and the loop stops at once.
    m_items[0] = m_items[m_items.size() - 1];
    m_items.pop_back();
    const size_t count = m_items.size();
    size_t parent = 0;
    for (;;)
    {
        const size_t left = 2 * parent + 1, right = left + 1;
        size_t largest = parent;
        if (left < count && Key(m_items[left]) > Key(m_items[largest]))
            largest = left;
        if (right < count && Key(m_items[right]) > Key(m_items[largest]))
            largest = right;
        if (largest == parent)
            break;
        std::swap(m_items[parent], m_items[largest]);
        parent = largest;
    }
    return top;
}

} // namespace app
