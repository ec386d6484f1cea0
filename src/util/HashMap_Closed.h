#pragma once

#include "util/ClosedHashTable.h"

#include <utility>

namespace util
{

namespace detail
{
struct KeyIsFirst
{
    template <class EntryT> static const auto& Get(const EntryT& entry) { return entry.first; }
};
} // namespace detail

// Open-addressing map, the twin of HashSet_Closed: each bucket holds a key and its value.
// References to values and iterators stay valid until the next insert or operator[].
template <class KeyT, class ValueT, class HashT = DefaultHasher, class CompT = std::equal_to<KeyT>>
class HashMap_Closed
    : public ClosedHashTable<std::pair<const KeyT, ValueT>, KeyT, detail::KeyIsFirst, HashT, CompT>
{
    using Table =
        ClosedHashTable<std::pair<const KeyT, ValueT>, KeyT, detail::KeyIsFirst, HashT, CompT>;
    using Table::m_numBuckets;

public:
    using Entry = std::pair<const KeyT, ValueT>;

    using iterator = typename Table::template Iterator<HashMap_Closed, HashMap_Closed*, Entry&>;
    using const_iterator =
        typename Table::template Iterator<HashMap_Closed, const HashMap_Closed*, const Entry&>;

    // A present key keeps its stored form and gets the new value.
    iterator insert(const KeyT& key, const ValueT& value)
    {
        return insert(key, value, HashT()(key));
    }
    // With the key's hash (HashT of the key) computed by the caller.
    iterator insert(const KeyT& key, const ValueT& value, uint32_t hash)
    {
        return GrowThen(key, value, hash, &HashMap_Closed::Assign);
    }

    void insert(const std::pair<KeyT, ValueT>& entry) { insert(entry.first, entry.second); }

    // A key known to be absent, with its hash: it lands where insert would put it, without
    // the search for an equal key.
    iterator InsertAbsent(const KeyT& key, const ValueT& value, uint32_t hash)
    {
        return GrowThen(key, value, hash, &HashMap_Closed::PlaceAbsent);
    }

    // A missing key is added with a value-initialised value (0, null, empty).
    ValueT& operator[](const KeyT& key)
    {
        if (this->NeedsGrowth())
        {
            const KeyT held(key);
            this->Grow();
            return FindOrAdd(held);
        }
        return FindOrAdd(key);
    }

    iterator find(const KeyT& key) { return iterator(this, this->FindUsed(key)); }
    const_iterator find(const KeyT& key) const { return const_iterator(this, this->FindUsed(key)); }
    // With the key's hash (HashT of the key) computed by the caller, who looks it up often.
    const_iterator find(const KeyT& key, uint32_t hash) const
    {
        return const_iterator(this, this->FindUsed(key, hash));
    }

    // Returns the next entry in bucket order. The iterator must name an entry of this map.
    iterator erase(iterator it)
    {
        CODE_ASSERT(it.m_bucket < m_numBuckets);
        CODE_ASSERT(it.m_table == this);
        CODE_ASSERT(this->IsUsed(it.m_bucket));
        this->EraseAt(it.m_bucket);
        return iterator(this, this->FirstUsedFrom(it.m_bucket + 1));
    }

    using Table::erase;

    iterator begin() { return iterator(this, this->FirstUsedFrom(0)); }
    iterator end() { return iterator(this, this->m_numBuckets); }
    const_iterator begin() const { return const_iterator(this, this->FirstUsedFrom(0)); }
    const_iterator end() const { return const_iterator(this, this->m_numBuckets); }

private:
    iterator Assign(const KeyT& key, const ValueT& value, uint32_t hash)
    {
        const uint32_t bucket = this->FindBucket(key, hash);
        if (this->IsUsed(bucket))
            this->EntryAt(bucket).second = value;
        else
            this->Construct(bucket, key, value);
        return iterator(this, bucket);
    }

    using Placement = iterator (HashMap_Closed::*)(const KeyT&, const ValueT&, uint32_t);

    // Growth comes first; the rebuild would free arguments that live in this map, so they are
    // copied first unless the map is empty.
    iterator GrowThen(const KeyT& key, const ValueT& value, uint32_t hash, Placement place)
    {
        if (!this->NeedsGrowth())
            return (this->*place)(key, value, hash);
        if (this->empty())
        {
            this->Grow();
            return (this->*place)(key, value, hash);
        }
        const Entry held(key, value);
        this->Grow();
        return (this->*place)(held.first, held.second, hash);
    }

    iterator PlaceAbsent(const KeyT& key, const ValueT& value, uint32_t hash)
    {
        const uint32_t bucket = this->FirstUnusedFor(hash);
        this->Construct(bucket, key, value);
        return iterator(this, bucket);
    }

    ValueT& FindOrAdd(const KeyT& key)
    {
        const uint32_t bucket = this->FindBucket(key);
        if (!this->IsUsed(bucket))
            this->Construct(bucket, key, ValueT());
        return this->EntryAt(bucket).second;
    }
};

} // namespace util
