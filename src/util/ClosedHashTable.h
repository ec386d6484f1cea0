#pragma once

#include "util/Assert.h"
#include "util/FreeList.h"
#include "util/Hashers.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace util
{

namespace detail
{
// The smallest tables come and go with the scopes of calls, so their blocks are kept for
// reuse; not under AddressSanitizer, which must see every free.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKeepSmallTables = false;
#else
inline constexpr bool kKeepSmallTables = true;
#endif
} // namespace detail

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
        const Modulus oldModulus = m_modulus;
        m_buckets = fresh;
        m_numBuckets = count;
        m_modulus = ModulusFor(count);
        m_size = 0;
        m_maxProbe = -1;
        try
        {
            if (oldSize > 0 && 2 * (oldSize - 1) >= count)
            {
                // Too small for the entries: it grows on the way, as insertions make it.
                for (uint32_t b = 0; b < oldCount; ++b)
                    if (old.states[b] == BUCKET_USED)
                        InsertEntry(old.Entry(b));
            }
            else
                PlaceDistinct(old, oldCount, oldSize);
        }
        catch (...)
        {
            m_buckets.Release(m_numBuckets);
            m_buckets = old;
            m_numBuckets = oldCount;
            m_modulus = oldModulus;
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
        std::swap(m_modulus, other.m_modulus);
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

        static constexpr size_t StatesSize(uint32_t count)
        {
            return (size_t(count) + alignof(EntryT) - 1) / alignof(EntryT) * alignof(EntryT);
        }
        static constexpr size_t BlockSize(uint32_t count)
        {
            return StatesSize(count) + count * sizeof(EntryT);
        }
        static const uint32_t s_smallCount = 5;
        using SmallBlocks = FreeList<BlockSize(s_smallCount)>;
        static bool IsKept(uint32_t count)
        {
            return detail::kKeepSmallTables && count == s_smallCount;
        }

        static Buckets Allocate(uint32_t count)
        {
            unsigned char* block =
                static_cast<unsigned char*>(IsKept(count) ? SmallBlocks::Allocate(BlockSize(count))
                                                          : ::operator new(BlockSize(count)));
            Buckets buckets{block, block + StatesSize(count)};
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
            if (states && IsKept(count))
                SmallBlocks::Free(states, BlockSize(count));
            else
                ::operator delete(states);
        }

        // Bit j tells whether bucket start + j is used, for the at most 64 buckets up to end.
        uint64_t UsedMask(uint32_t start, uint32_t end) const
        {
            uint64_t mask = 0;
            uint32_t b = start;
            for (; end - b >= 8; b += 8)
                mask |= UsedBitsOfEight(states + b) << (b - start);
            for (; b < end; ++b)
                mask |= uint64_t(states[b] == BUCKET_USED) << (b - start);
            return mask;
        }

        // Bit 0 of byte j tells whether state j of the eight from the given one is used: of the
        // three states only the used one has bit 1 set.
        static uint64_t UsedFlagsOfEight(const unsigned char* first)
        {
            static_assert(BUCKET_USED == 2 && BUCKET_ERASED == 1 && BUCKET_FREE == 0);
            uint64_t word;
            std::memcpy(&word, first, sizeof word);
            if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
                word = __builtin_bswap64(word);
            return (word >> 1) & 0x0101010101010101u;
        }

        // Bit j tells whether state j of the eight is used; the product moves byte j's flag to
        // bit 56 + j.
        static uint64_t UsedBitsOfEight(const unsigned char* first)
        {
            return UsedFlagsOfEight(first) * 0x0102040810204080u >> 56;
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
        // Moves on by count entries, or to the end: one pass over the bucket states, where
        // count increments would search afresh for each entry.
        Iterator& Advance(size_t count)
        {
            if (count != 0)
                m_bucket = m_table->UsedAfter(m_bucket, count);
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

    // The count-th used bucket after the given one (count at least 1), or m_numBuckets.
    uint32_t UsedAfter(uint32_t bucket, size_t count) const
    {
        if (bucket >= m_numBuckets)
            return m_numBuckets;
        const unsigned char* states = m_buckets.states;
        uint32_t b = bucket + 1;
        // Eight buckets at a time while the count reaches past them.
        for (; m_numBuckets - b >= 8; b += 8)
        {
            const size_t used = size_t(__builtin_popcountll(Buckets::UsedFlagsOfEight(states + b)));
            if (used >= count)
                break;
            count -= used;
        }
        for (; b < m_numBuckets; ++b)
            if (states[b] == BUCKET_USED && --count == 0)
                return b;
        return m_numBuckets;
    }

    // Remainders by the bucket count without a division (Lemire's fastmod, exact for every
    // 32-bit dividend), and the remainder of 2^32, which a wrapping sum loses.
    struct Modulus
    {
        constexpr Modulus() = default;
        constexpr explicit Modulus(uint32_t divisor)
            : multiplier(~uint64_t(0) / divisor + 1),
              wrapRemainder(uint32_t((uint64_t(1) << 32) % divisor))
        {
        }

        uint32_t Of(uint32_t value, uint32_t divisor) const
        {
            return uint32_t((static_cast<unsigned __int128>(multiplier * value) * divisor) >> 64);
        }

        uint64_t multiplier = 0;
        uint32_t wrapRemainder = 0;
    };

    // The smallest tables are made with every call scope: their divisions are done once.
    static Modulus ModulusFor(uint32_t count)
    {
        static constexpr Modulus s_small(Buckets::s_smallCount);
        return count == Buckets::s_smallCount ? s_small : Modulus(count);
    }

    // The probe sequence of a hash: bucket i is (hash + i * i) mod 2^32 mod the bucket count.
    // Each step adds 2i + 1 to the sum and to the bucket, and takes 2^32 off the bucket when
    // the sum wraps, so no step divides.
    class ProbeSequence
    {
    public:
        ProbeSequence(uint32_t hash, uint32_t count, const Modulus& modulus)
            : m_count(count), m_wrapRemainder(modulus.wrapRemainder), m_sum(hash),
              m_bucket(modulus.Of(hash, count))
        {
        }

        uint32_t Bucket() const { return m_bucket; }

        void Next()
        {
            const uint32_t step = 2 * m_index + 1;
            ++m_index;
            const uint32_t sum = m_sum + step;
            const bool wrapped = sum < m_sum;
            m_sum = sum;
            m_bucket = m_bucket >= m_count - m_stepRemainder
                           ? m_bucket - (m_count - m_stepRemainder)
                           : m_bucket + m_stepRemainder;
            if (wrapped)
                m_bucket = m_bucket >= m_wrapRemainder ? m_bucket - m_wrapRemainder
                                                       : m_bucket + (m_count - m_wrapRemainder);
            m_stepRemainder += 2;
            if (m_stepRemainder >= m_count)
                m_stepRemainder -= m_count;
        }

    private:
        const uint32_t m_count;
        const uint32_t m_wrapRemainder;
        uint32_t m_sum;
        uint32_t m_bucket;
        uint32_t m_index = 0;
        // (2 * m_index + 1) mod the count; the count is at least 5.
        uint32_t m_stepRemainder = 1;
    };

    // Growth comes before every insertion, also of a key that is present.
    bool NeedsGrowth() const { return 2 * m_size >= m_numBuckets; }
    void Grow() { rehash(2 * m_numBuckets); }

    // The bucket of the key, or m_numBuckets. Stops at a never-used bucket.
    uint32_t FindUsed(const KeyT& key) const
    {
        if (m_maxProbe < 0)
            return m_numBuckets;
        return FindUsed(key, HashT()(key));
    }

    // The same with the key's hash already computed.
    uint32_t FindUsed(const KeyT& key, uint32_t hash) const
    {
        if (m_maxProbe < 0)
            return m_numBuckets;
        ProbeSequence probe(hash, m_numBuckets, m_modulus);
        for (uint32_t i = 0;; ++i, probe.Next())
        {
            const uint32_t b = probe.Bucket();
            const unsigned char state = m_buckets.states[b];
            if (state == BUCKET_FREE)
                return m_numBuckets;
            if (state == BUCKET_USED && CompT()(KeyOfT::Get(m_buckets.Entry(b)), key))
                return b;
            if (i == static_cast<uint32_t>(m_maxProbe))
                return m_numBuckets;
        }
    }

    // The bucket holding the key, else the bucket to place it in: the first free or erased
    // bucket within the probe bound, else the first one past it, which raises the bound.
    // A key lies before every never-used bucket of its sequence (buckets only become
    // never-used again when the table empties), so the search ends at the first one.
    uint32_t FindBucket(const KeyT& key) { return FindBucket(key, HashT()(key)); }
    // The same with the key's hash already computed.
    uint32_t FindBucket(const KeyT& key, uint32_t hash)
    {
        ProbeSequence probe(hash, m_numBuckets, m_modulus);
        uint32_t i = 0;
        if (m_maxProbe >= 0)
        {
            uint32_t remembered = m_numBuckets;
            for (;; ++i, probe.Next())
            {
                const uint32_t b = probe.Bucket();
                const unsigned char state = m_buckets.states[b];
                if (state == BUCKET_FREE)
                    return remembered == m_numBuckets ? b : remembered;
                if (state == BUCKET_ERASED)
                {
                    if (remembered == m_numBuckets)
                        remembered = b;
                }
                else if (CompT()(KeyOfT::Get(m_buckets.Entry(b)), key))
                    return b;
                if (i == static_cast<uint32_t>(m_maxProbe))
                    break;
            }
            if (remembered != m_numBuckets)
                return remembered;
            ++i;
            probe.Next();
        }
        return FirstUnusedFrom(probe, i);
    }

    // The bucket for a key of the hash known to be absent: the one FindBucket would choose.
    uint32_t FirstUnusedFor(uint32_t hash)
    {
        ProbeSequence probe(hash, m_numBuckets, m_modulus);
        return FirstUnusedFrom(probe, 0);
    }

    // The first bucket not in use from probe step i on; past the bound it raises the bound.
    uint32_t FirstUnusedFrom(ProbeSequence& probe, uint32_t i)
    {
        for (;; ++i, probe.Next())
        {
            const uint32_t b = probe.Bucket();
            if (m_buckets.states[b] != BUCKET_USED)
            {
                if (static_cast<int32_t>(i) > m_maxProbe)
                    m_maxProbe = static_cast<int32_t>(i);
                return b;
            }
        }
    }

    // Places the used entries of the old buckets, in bucket order, into this fresh table,
    // which does not grow meanwhile. The keys are distinct and no bucket is erased, so each
    // takes the first free bucket of its sequence, the bucket an insertion would choose.
    // The old states are read 64 at a time into a bit mask whose set bits are then visited:
    // a branch on each state would mispredict about every other bucket of a half-full table.
    void PlaceDistinct(const Buckets& old, uint32_t oldCount, uint32_t oldSize)
    {
        // Locals: the stores below go through byte pointers, which could alias the members.
        const Buckets buckets = m_buckets;
        const uint32_t count = m_numBuckets;
        const Modulus modulus = m_modulus;
        uint32_t longest = 0;
        for (uint32_t start = 0; start < oldCount; start += 64)
        {
            const uint32_t end = oldCount - start < 64 ? oldCount : start + 64;
            for (uint64_t used = old.UsedMask(start, end); used != 0; used &= used - 1)
            {
                const EntryT& entry = old.Entry(start + uint32_t(__builtin_ctzll(used)));
                ProbeSequence probe(HashT()(KeyOfT::Get(entry)), count, modulus);
                uint32_t i = 0;
                for (; buckets.states[probe.Bucket()] != BUCKET_FREE; ++i)
                    probe.Next();
                new (buckets.Slot(probe.Bucket())) EntryT(entry);
                buckets.states[probe.Bucket()] = BUCKET_USED;
                if (i > longest)
                    longest = i;
            }
        }
        m_size = oldSize;
        if (oldSize != 0)
            m_maxProbe = static_cast<int32_t>(longest);
    }

    template <class... Args> void Construct(uint32_t bucket, const Args&... args)
    {
        new (m_buckets.Slot(bucket)) EntryT(args...);
        m_buckets.states[bucket] = BUCKET_USED;
        ++m_size;
    }

    // Adds a copy unless an equal key is present; a caller that knows the key is absent
    // says so, which spares the search past erased buckets for an equal one. A rebuild would
    // free an entry of this table passed in by reference, so the entry is copied first when
    // one is due.
    void InsertEntry(const EntryT& entry, bool knownAbsent = false)
    {
        if (NeedsGrowth())
        {
            const EntryT held(entry);
            Grow();
            Place(held, knownAbsent);
            return;
        }
        Place(entry, knownAbsent);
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
    Modulus m_modulus;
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

    // For an absent key FindBucket chooses the first bucket of its sequence not in use.
    void Place(const EntryT& entry, bool knownAbsent)
    {
        if (knownAbsent)
        {
            Construct(FirstUnusedFor(HashT()(KeyOfT::Get(entry))), entry);
            return;
        }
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
