#pragma once

#include "util/Assert.h"
#include "util/Hashers.h"

#include <cstdint>
#include <functional>
#include <new>

namespace util
{

// The table behind HashSet_Closed and HashMap_Closed: one array of buckets with a prime
// count, quadratic probing, tombstones and a probe bound. KeyOfT::Get gives an entry's key.
// The iteration order is the bucket order, which files and scripts depend on, so the
// growth, probing and placement rules below are exact.
template <class EntryT, class KeyT, class KeyOfT, class HashT, class CompT> class ClosedHashTable
{
public:
    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint32_t GetNumBuckets() const { return m_numBuckets; }
    int32_t GetMaxProbe() const { return m_maxProbe; }

    // Removes every entry, bucket 0 first; the table stays.
    void clear()
    {
        for (uint32_t b = 0; b < m_numBuckets; ++b)
        {
            if (m_buckets[b].state == BUCKET_USED)
                m_buckets[b].Destroy();
            m_buckets[b].state = BUCKET_FREE;
        }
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
        Bucket* fresh = new Bucket[count];
        Bucket* const old = m_buckets;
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
                if (old[b].state == BUCKET_USED)
                    InsertEntry(old[b].Entry());
        }
        catch (...)
        {
            Release(m_buckets, m_numBuckets);
            m_buckets = old;
            m_numBuckets = oldCount;
            m_size = oldSize;
            m_maxProbe = oldMaxProbe;
            throw;
        }
        Release(old, oldCount);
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

    // The entry is stored aligned after its state byte.
    struct Bucket
    {
        unsigned char state = BUCKET_FREE;
        alignas(EntryT) unsigned char storage[sizeof(EntryT)];

        EntryT& Entry() { return *std::launder(reinterpret_cast<EntryT*>(storage)); }
        const EntryT& Entry() const
        {
            return *std::launder(reinterpret_cast<const EntryT*>(storage));
        }
        void Destroy() { Entry().~EntryT(); }
    };

    // What the set's and map's iterators share: the table and a bucket index, end being
    // m_numBuckets. Ref is what dereferencing yields.
    template <class TablePtr, class Ref> class IteratorBase
    {
    public:
        Ref operator*() const { return m_table->m_buckets[m_bucket].Entry(); }
        auto operator->() const { return &**this; }

    protected:
        IteratorBase() = default;
        IteratorBase(TablePtr table, uint32_t bucket) : m_table(table), m_bucket(bucket) {}

        void Advance() { m_bucket = m_table->FirstUsedFrom(m_bucket + 1); }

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
            Release(m_buckets, m_numBuckets);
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

    ~ClosedHashTable() { Release(m_buckets, m_numBuckets); }

    bool IsUsed(uint32_t bucket) const { return m_buckets[bucket].state == BUCKET_USED; }

    // The first used bucket at or after the given one, or m_numBuckets.
    uint32_t FirstUsedFrom(uint32_t bucket) const
    {
        while (bucket < m_numBuckets && m_buckets[bucket].state != BUCKET_USED)
            ++bucket;
        return bucket;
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
            if (m_buckets[b].state == BUCKET_FREE)
                return m_numBuckets;
            if (m_buckets[b].state == BUCKET_USED &&
                CompT()(KeyOfT::Get(m_buckets[b].Entry()), key))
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
                if (m_buckets[b].state != BUCKET_USED)
                {
                    if (remembered == m_numBuckets)
                        remembered = b;
                }
                else if (CompT()(KeyOfT::Get(m_buckets[b].Entry()), key))
                    return b;
            }
            if (remembered != m_numBuckets)
                return remembered;
        }
        for (;; ++i)
        {
            const uint32_t b = Probe(hash, i);
            if (m_buckets[b].state != BUCKET_USED)
            {
                m_maxProbe = static_cast<int32_t>(i);
                return b;
            }
        }
    }

    template <class... Args> void Construct(uint32_t bucket, const Args&... args)
    {
        new (m_buckets[bucket].storage) EntryT(args...);
        m_buckets[bucket].state = BUCKET_USED;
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

    // Emptying the table clears its tombstones, so lookups stop at once again.
    void EraseAt(uint32_t bucket)
    {
        m_buckets[bucket].Destroy();
        m_buckets[bucket].state = BUCKET_ERASED;
        --m_size;
        if (m_size != 0)
            return;
        for (uint32_t b = 0; b < m_numBuckets; ++b)
            m_buckets[b].state = BUCKET_FREE;
        m_maxProbe = -1;
    }

    Bucket* m_buckets = nullptr;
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
        for (uint32_t b = 0; b < other.m_numBuckets; ++b)
            if (other.m_buckets[b].state == BUCKET_USED)
                InsertEntry(other.m_buckets[b].Entry());
    }

    // Entries go last bucket first.
    static void Release(Bucket* buckets, uint32_t count)
    {
        for (uint32_t b = count; b-- > 0;)
            if (buckets[b].state == BUCKET_USED)
                buckets[b].Destroy();
        delete[] buckets;
    }
};

} // namespace util
