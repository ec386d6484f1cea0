#pragma once

#include "util/HashSet_Closed.h"

#include <utility>
#include <vector>

namespace util
{

// A set that remembers insertion order: iteration walks a contiguous vector, membership
// is answered by a hash set of the same elements.
template <class T> class OrderedSet
{
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    // An element already present stays where it is.
    void insert(const T& x)
    {
        if (Contains(x))
            return;
        m_vec.push_back(x);
        try
        {
            m_set.insert(x);
        }
        catch (...)
        {
            m_vec.pop_back();
            throw;
        }
    }

    bool Contains(const T& x) const { return m_set.find(x) != m_set.end(); }

    // The others keep their order; false when x was not present.
    bool erase(const T& x)
    {
        const auto found = m_set.find(x);
        if (!(found != m_set.end()))
            return false;
        auto it = m_vec.begin();
        while (it != m_vec.end() && !(*it == x))
            ++it;
        CODE_ASSERT(it != m_vec.end());
        m_vec.erase(it);
        m_set.erase(found);
        return true;
    }

    // Every element the predicate holds for goes in one pass; the others keep their order.
    // Returns how many went.
    template <class Predicate> size_t EraseIf(Predicate predicate)
    {
        auto kept = m_vec.begin();
        for (auto it = m_vec.begin(); it != m_vec.end(); ++it)
        {
            if (!predicate(*it))
            {
                if (kept != it)
                    *kept = std::move(*it);
                ++kept;
                continue;
            }
            m_set.erase(m_set.find(*it));
        }
        const size_t erased = size_t(m_vec.end() - kept);
        m_vec.erase(kept, m_vec.end());
        return erased;
    }

    size_t size() const { return m_vec.size(); }
    bool empty() const { return m_vec.empty(); }
    const_iterator begin() const { return m_vec.begin(); }
    const_iterator end() const { return m_vec.end(); }
    const std::vector<T>& GetVector() const { return m_vec; }

private:
    std::vector<T> m_vec;
    HashSet_Closed<T> m_set;
};

} // namespace util
