#pragma once

#include "util/Assert.h"
#include "util/Hashers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace util
{

// Hash set with separate chaining: one vector of keys per bucket, prime bucket counts and
// a load factor of at most one. Kept to be measured against HashSet_Closed.
template <class K, class H = DefaultHasher, class CompT = std::equal_to<K>> class HashSet_Open
{
    using Bucket = std::vector<K>;
    using Table = std::vector<Bucket>;

    // A bucket index and the index of a key within that bucket.
    struct Position
    {
        size_t bucket;
        size_t index;
    };

public:
    template <class TablePtr> class Iterator;
    using iterator = Iterator<Table*>;
    using const_iterator = Iterator<const Table*>;

    HashSet_Open() : m_table(3), m_count(0) {}

    // The key must not be present.
    void insert_unique(const K& k)
    {
        GrowIfFull();
        DATA_ASSERT(!Contains(k));
        m_table[BucketOf(k)].push_back(k);
        ++m_count;
    }

    bool Contains(const K& k) const { return find(k) != end(); }

    iterator find(const K& k) { return iterator(&m_table, Locate(k)); }
    const_iterator find(const K& k) const { return const_iterator(&m_table, Locate(k)); }

    // The bucket's last key fills the gap, so the order within that bucket changes.
    void erase(iterator it)
    {
        CODE_ASSERT(it.m_table == &m_table);
        // clang-format off
        CODE_ASSERT(it!=end());
        // clang-format on
        Bucket& bucket = m_table[it.m_bucket];
        CODE_ASSERT(it.m_index < bucket.size());
        if (it.m_index + 1 != bucket.size())
            bucket[it.m_index] = bucket.back();
        bucket.pop_back();
        --m_count;
    }

    size_t size() const { return m_count; }
    size_t GetNumBuckets() const { return m_table.size(); }

    iterator begin() { return iterator(&m_table, FirstFrom(0)); }
    iterator end() { return iterator(&m_table, EndPosition()); }
    const_iterator begin() const { return const_iterator(&m_table, FirstFrom(0)); }
    const_iterator end() const { return const_iterator(&m_table, EndPosition()); }

    // A position: the set's table, a bucket index and an index within that bucket; the end
    // position is (table, bucket count, 0).
    template <class TablePtr> class Iterator
    {
    public:
        // An iterator converts to a const one.
        template <class P>
        Iterator(const Iterator<P>& other)
            : m_table(other.m_table), m_bucket(other.m_bucket), m_index(other.m_index)
        {
        }

        const K& operator*() const { return (*m_table)[m_bucket][m_index]; }
        const K* operator->() const { return &**this; }
        Iterator& operator++()
        {
            const Position next = Advance(*m_table, m_bucket, m_index);
            m_bucket = next.bucket;
            m_index = next.index;
            return *this;
        }

        // Iterators of two different sets cannot be compared.
        friend bool operator==(const Iterator& lhs, const Iterator& rhs)
        {
            DATA_ASSERT(lhs.m_table == rhs.m_table);
            return lhs.m_bucket == rhs.m_bucket && lhs.m_index == rhs.m_index;
        }
        friend bool operator!=(const Iterator& lhs, const Iterator& rhs) { return !(lhs == rhs); }

    private:
        friend class HashSet_Open;
        template <class P> friend class Iterator;
        Iterator(TablePtr table, Position at)
            : m_table(table), m_bucket(at.bucket), m_index(at.index)
        {
        }

        TablePtr m_table;
        size_t m_bucket;
        size_t m_index;
    };

private:
    size_t BucketOf(const K& k) const { return H()(k) % static_cast<uint32_t>(m_table.size()); }

    Position EndPosition() const { return Position{m_table.size(), 0}; }

    Position Locate(const K& k) const
    {
        const size_t b = BucketOf(k);
        const Bucket& bucket = m_table[b];
        for (size_t i = 0; i < bucket.size(); ++i)
            if (CompT()(bucket[i], k))
                return Position{b, i};
        return EndPosition();
    }

    // The first key of the first non-empty bucket at or after b, or the end position.
    static Position FirstIn(const Table& table, size_t b)
    {
        while (b < table.size() && table[b].empty())
            ++b;
        return b < table.size() ? Position{b, 0} : Position{table.size(), 0};
    }
    Position FirstFrom(size_t b) const { return FirstIn(m_table, b); }

    static Position Advance(const Table& table, size_t b, size_t index)
    {
        if (index + 1 < table[b].size())
            return Position{b, index + 1};
        return FirstIn(table, b + 1);
    }

    // 3, 7, 17, 37, 79, ...: the smallest prime from twice the count plus one.
    static size_t GrownCount(size_t n)
    {
        if (2 * n <= 2)
            return 3;
        size_t candidate = 2 * n + 1;
        while (candidate >= 9 && !IsOddPrime(candidate))
            candidate += 2;
        return candidate;
    }

    static bool IsOddPrime(size_t candidate)
    {
        for (size_t d = 3; d <= candidate / d; d += 2)
            if (candidate % d == 0)
                return false;
        return true;
    }

    // Keys move over in iteration order, each appended to its new bucket.
    void GrowIfFull()
    {
        if (m_count < m_table.size())
            return;
        Table grown(GrownCount(m_table.size()));
        size_t count = 0;
        for (const Bucket& bucket : m_table)
            for (const K& key : bucket)
            {
                grown[H()(key) % static_cast<uint32_t>(grown.size())].push_back(key);
                ++count;
            }
        m_table.swap(grown);
        m_count = count;
    }

    Table m_table;
    size_t m_count;
};

} // namespace util
