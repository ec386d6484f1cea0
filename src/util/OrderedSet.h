#pragma once

#include "util/HashSet_Closed.h"

#include <algorithm>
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

    // As erase for each in turn, with the vector closed up in one pass at the end.
    void EraseAll(const std::vector<T>& xs)
    {
        const size_t oldSize = m_set.size();
        for (const T& x : xs)
            m_set.erase(x);
        if (m_set.size() == oldSize)
            return;
        m_vec.erase(
            std::remove_if(m_vec.begin(), m_vec.end(), [this](const T& x) { return !Contains(x); }),
            m_vec.end());
        CODE_ASSERT(m_vec.size() == m_set.size());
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
