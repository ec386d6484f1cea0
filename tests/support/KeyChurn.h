#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{

// A fixed run of insertions of absent keys and erasures of present ones: the live keys
// wander between none and a bound, and erased keys come back, as addresses of freed objects
// do.
class KeyChurn
{
public:
    KeyChurn(uint32_t seed, size_t maxLive, int keyRange)
        : m_state(seed), m_maxLive(maxLive), m_keyRange(keyRange)
    {
    }

    // The next step's key: true to insert it (it is absent), false to erase it (present).
    bool Next(int& key)
    {
        if (m_live.size() > m_maxLive || (!m_live.empty() && Random() % 5 < 2))
        {
            const size_t at = Random() % m_live.size();
            key = m_live[at];
            m_live[at] = m_live.back();
            m_live.pop_back();
            return false;
        }
        key = int(Random() % uint32_t(m_keyRange));
        while (std::find(m_live.begin(), m_live.end(), key) != m_live.end())
            key = (key + 1) % m_keyRange;
        m_live.push_back(key);
        return true;
    }

private:
    uint32_t Random()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

    uint32_t m_state;
    const size_t m_maxLive;
    const int m_keyRange;
    std::vector<int> m_live;
};

} // namespace testsupport
