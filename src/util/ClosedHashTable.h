#pragma once

#include "util/Assert.h"
#include "util/Hashers.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace util
{

// The table behind HashSet_Closed and HashMap_Closed: buckets with a prime count,
// quadratic probing, tombstones and a probe bound. KeyOfT::Get gives an entry's key.
// The iteration order is the bucket order, which files and scripts depend on, so the
// growth, probing and placement rules below are exact.
//
// One allocation holds the state bytes of all buckets followed by their entries, aligned:
// clearing and walking a table that grew large once then touch only the state bytes.
template <class EntryT, class KeyT, class KeyOfT, class HashT, class CompT> class ClosedHashTable
{
    static_assert(alignof(EntryT) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "bucket entries are placed in memory from plain operator new");

public:
    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint32_t GetNumBuckets() const { return m_numBuckets; }
    int32_t GetMaxProbe() const { return m_maxProbe; }

    // Removes every entry, bucket 0 first; the table stays.
    void clear()
    {
        if constexpr (!std::is_trivially_destructible_v<EntryT>)
        {
            for (uint32_t b = FirstUsedFrom(0); b < m_numBuckets; b = FirstUsedFrom(b + 1))
            {
                m_buckets.states[b] = BUCKET_FREE;
                m_buckets.Destroy(b);
            }
        }
        m_buckets.ResetStates(m_numBuckets);
        m_size = 0;
        m_maxProbe = -1;
    }

    // Nothing when the key is absent.
    void erase(const KeyT& key)
    {
        const uint32_t bucket = FindUsed(key);
        if (bucket != m_numBuckets)
            EraseAt(bucket);
    }

    // Rebuilds the table with the bucket count chosen for n. If copying an entry throws,
    // the old table comes back untouched.
    void rehash(uint32_t n)
    {
        const uint32_t count = BucketCountFor(n);
        const Buckets fresh = Buckets::Allocate(count);
        const Buckets old = m_buckets;
        const uint32_t oldCount = m_numBuckets;
        const uint32_t oldSize = m_size;
        const int32_t oldMaxProbe = m_maxProbe;
        m_buckets = fresh;
        m_numBuckets = count;
        m_size = 0;
        m_maxProbe = -1;
        try
        {
            for (uint32_t b = 0; b < oldCount; ++b)
                if (old.states[b] == BUCKET_USED)
                    InsertEntry(old.Entry(b));
        }
        catch (...)
        {
            m_buckets.Release(m_numBuckets);
            m_buckets = old;
            m_numBuckets = oldCount;
            m_size = oldSize;
            m_maxProbe = oldMaxProbe;
            throw;
        }
        old.Release(oldCount);
    }

    // Exchanges the whole tables, so each keeps its bucket order.
    void swap(ClosedHashTable& other)
    {
        std::swap(m_buckets, other.m_buckets);
        std::swap(m_numBuckets, other.m_numBuckets);
        std::swap(m_size, other.m_size);
        std::swap(m_maxProbe, other.m_maxProbe);
    }

    // 5 for small requests, else the smallest prime not below n made odd.
    static uint32_t BucketCountFor(uint32_t n)
    {
        uint32_t candidate = n <= 4 ? 5 : (n | 1u);
        while (candidate > 8 && !IsOddPrime(candidate))
            candidate += 2;
        return candidate;
    }

protected:
    enum BucketState : unsigned char
    {
        BUCKET_FREE = 0,   // never used since the table was made or last emptied
        BUCKET_ERASED = 1, // tombstone: probes pass it, insertions reuse it
        BUCKET_USED = 2,
    };

    // The state bytes, then the entries from the first offset aligned for them; an entry
    // exists only in a used bucket. Null without a table.
    struct Buckets
    {
        unsigned char* states = nullptr;
        unsigned char* entries = nullptr;

        static Buckets Allocate(uint32_t count)
        {
            const size_t statesSize =
                (size_t(count) + alignof(EntryT) - 1) / alignof(EntryT) * alignof(EntryT);
            unsigned char* block =
                static_cast<unsigned char*>(::operator new(statesSize + count * sizeof(EntryT)));
            Buckets buckets{block, block + statesSize};
            buckets.ResetStates(count);
            return buckets;
        }

        // Entries go last bucket first.
        void Release(uint32_t count) const
        {
            if constexpr (!std::is_trivially_destructible_v<EntryT>)
                for (uint32_t b = count; b-- > 0;)
                    if (states[b] == BUCKET_USED)
                        Destroy(b);
            ::operator delete(states);
        }

        void ResetStates(uint32_t count) const
        {
            if (count != 0)
                std::memset(states, BUCKET_FREE, count);
        }

        void* Slot(uint32_t b) const { return entries + size_t(b) * sizeof(EntryT); }
        EntryT& Entry(uint32_t b) const { return *std::launder(static_cast<EntryT*>(Slot(b))); }
        void Destroy(uint32_t b) const { Entry(b).~EntryT(); }
    };

    // The set's and map's iterators: the table and a bucket index, end being m_numBuckets.
    // Ref is what dereferencing yields; Owner, the set or map, builds and reads them.
    // An iterator converts to the const one, never back.
    template <class Owner, class TablePtr, class Ref> class Iterator
    {
    public:
        Iterator() = default;
        template <class OtherPtr, class OtherRef,
                  std::enable_if_t<std::is_convertible_v<OtherPtr, TablePtr> &&
                                       !std::is_same_v<OtherPtr, TablePtr>,
                                   int> = 0>
        Iterator(const Iterator<Owner, OtherPtr, OtherRef>& it)
            : m_table(it.m_table), m_bucket(it.m_bucket)
        {
        }

        Ref operator*() const { return m_table->EntryAt(m_bucket); }
        auto operator->() const { return &**this; }
        Iterator& operator++()
        {
            m_bucket = m_table->FirstUsedFrom(m_bucket + 1);
            return *this;
        }
        bool operator==(const Iterator& rhs) const
        {
            CODE_ASSERT(m_table == rhs.m_table);
            return m_bucket == rhs.m_bucket;
        }
        bool operator!=(const Iterator& rhs) const { return !(*this == rhs); }

    private:
        friend Owner;
        template <class, class, class> friend class Iterator;

        Iterator(TablePtr table, uint32_t bucket) : m_table(table), m_bucket(bucket) {}

        TablePtr m_table = nullptr;
        uint32_t m_bucket = 0;
    };

    ClosedHashTable() = default;

    // Sized for one and a half times the source's count; the usual growth rule still runs
    // while the copies go in, in the source's bucket order.
    ClosedHashTable(const ClosedHashTable& other)
    {
        const uint32_t count = other.m_size;
        if (count == 0)
            return;
        try
        {
            rehash(count + count / 2);
            InsertAllOf(other);
        }
        catch (...)
        {
            m_buckets.Release(m_numBuckets);
            throw;
        }
    }

    // A target whose table is big enough keeps its bucket count.
    ClosedHashTable& operator=(const ClosedHashTable& other)
    {
        if (this == &other)
            return *this;
        clear();
        const uint32_t count = other.m_size;
        if (m_numBuckets < count + count / 2)
            rehash(count + count / 2);
        InsertAllOf(other);
        return *this;
    }

    ~ClosedHashTable() { m_buckets.Release(m_numBuckets); }

    bool IsUsed(uint32_t bucket) const { return m_buckets.states[bucket] == BUCKET_USED; }
    EntryT& EntryAt(uint32_t bucket) const { return m_buckets.Entry(bucket); }

    // The first used bucket at or after the given one, or m_numBuckets.
    uint32_t FirstUsedFrom(uint32_t bucket) const
    {
        if (bucket >= m_numBuckets)
            return m_numBuckets;
        const void* found =
            std::memchr(m_buckets.states + bucket, BUCKET_USED, m_numBuckets - bucket);
        return found ? uint32_t(static_cast<const unsigned char*>(found) - m_buckets.states)
                     : m_numBuckets;
    }

    uint32_t Probe(uint32_t hash, uint32_t index) const
    {
        return (hash + index * index) % m_numBuckets;
    }

    // Growth comes before every insertion, also of a key that is present.
    bool NeedsGrowth() const { return 2 * m_size >= m_numBuckets; }
    void Grow() { rehash(2 * m_numBuckets); }

    // The bucket of the key, or m_numBuckets. Stops at a never-used bucket.
    uint32_t FindUsed(const KeyT& key) const
    {
        if (m_maxProbe < 0)
            return m_numBuckets;
        const uint32_t hash = HashT()(key);
        for (uint32_t i = 0; i <= static_cast<uint32_t>(m_maxProbe); ++i)
        {
            const uint32_t b = Probe(hash, i);
            if (m_buckets.states[b] == BUCKET_FREE)
                return m_numBuckets;
            if (m_buckets.states[b] == BUCKET_USED && CompT()(KeyOfT::Get(m_buckets.Entry(b)), key))
                return b;
        }
        return m_numBuckets;
    }

    // The bucket holding the key, else the bucket to place it in: the first free or erased
    // bucket within the probe bound, else the first one past it, which raises the bound.
    uint32_t FindBucket(const KeyT& key)
    {
        const uint32_t hash = HashT()(key);
        uint32_t i = 0;
        if (m_maxProbe >= 0)
        {
            uint32_t remembered = m_numBuckets;
            for (; i <= static_cast<uint32_t>(m_maxProbe); ++i)
            {
                const uint32_t b = Probe(hash, i);
                if (m_buckets.states[b] != BUCKET_USED)
                {
                    if (remembered == m_numBuckets)
                        remembered = b;
                }
                else if (CompT()(KeyOfT::Get(m_buckets.Entry(b)), key))
                    return b;
            }
            if (remembered != m_numBuckets)
                return remembered;
        }
        for (;; ++i)
        {
            const uint32_t b = Probe(hash, i);
            if (m_buckets.states[b] != BUCKET_USED)
            {
                m_maxProbe = static_cast<int32_t>(i);
                return b;
            }
        }
    }

    template <class... Args> void Construct(uint32_t bucket, const Args&... args)
    {
        new (m_buckets.Slot(bucket)) EntryT(args...);
        m_buckets.states[bucket] = BUCKET_USED;
        ++m_size;
    }

    // Adds a copy unless an equal key is present. A rebuild would free an entry of this
    // table passed in by reference, so the entry is copied first when one is due.
    void InsertEntry(const EntryT& entry)
    {
        if (NeedsGrowth())
        {
            const EntryT held(entry);
            Grow();
            PlaceEntry(held);
            return;
        }
        PlaceEntry(entry);
    }

    // Emptying the table clears its tombstones, so lookups stop at once again. The state
    // changes first, so a destructor that looks into this table meets no dead entry.
    void EraseAt(uint32_t bucket)
    {
        m_buckets.states[bucket] = BUCKET_ERASED;
        --m_size;
        m_buckets.Destroy(bucket);
        if (m_size != 0)
            return;
        m_buckets.ResetStates(m_numBuckets);
        m_maxProbe = -1;
    }

    Buckets m_buckets;
    uint32_t m_numBuckets = 0;
    uint32_t m_size = 0;
    int32_t m_maxProbe = -1;

private:
    static bool IsOddPrime(uint32_t candidate)
    {
        for (uint32_t d = 3; d <= candidate / d; d += 2)
            if (candidate % d == 0)
                return false;
        return true;
    }

    void PlaceEntry(const EntryT& entry)
    {
        const uint32_t b = FindBucket(KeyOfT::Get(entry));
        if (!IsUsed(b))
            Construct(b, entry);
    }

    void InsertAllOf(const ClosedHashTable& other)
    {
        for (uint32_t b = other.FirstUsedFrom(0); b < other.m_numBuckets;
             b = other.FirstUsedFrom(b + 1))
            InsertEntry(other.m_buckets.Entry(b));
    }
};

} // namespace util
