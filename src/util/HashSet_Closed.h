#pragma once

#include "util/ClosedHashTable.h"

namespace util
{

namespace detail
{
struct KeyIsEntry
{
    template <class KeyT> static const KeyT& Get(const KeyT& key) { return key; }
};
} // namespace detail

// Open-addressing set: keys live in one array of buckets, with no allocation per key.
// The table grows before it is half full and never shrinks.
template <class KeyT, class HashT = DefaultHasher, class CompT = std::equal_to<KeyT>>
class HashSet_Closed : public ClosedHashTable<KeyT, KeyT, detail::KeyIsEntry, HashT, CompT>
{
    using Table = ClosedHashTable<KeyT, KeyT, detail::KeyIsEntry, HashT, CompT>;
    using Table::m_numBuckets;

public:
    using iterator =
        typename Table::template Iterator<HashSet_Closed, HashSet_Closed*, const KeyT&>;
    using const_iterator =
        typename Table::template Iterator<HashSet_Closed, const HashSet_Closed*, const KeyT&>;

    // Does nothing when an equal key is present, but still grows a table that is half full.
    void insert(const KeyT& key) { this->InsertEntry(key); }
    // A key known to be absent (a new object's address) lands where insert would put it,
    // found sooner in a table with many erased buckets.
    void InsertAbsent(const KeyT& key) { this->InsertEntry(key, true); }

    iterator find(const KeyT& key) { return iterator(this, this->FindUsed(key)); }
    const_iterator find(const KeyT& key) const { return const_iterator(this, this->FindUsed(key)); }

    // The iterator must name a key of this set: a stale one would destroy a key twice.
    void erase(iterator it)
    {
        CODE_ASSERT(it.m_bucket < m_numBuckets);
        CODE_ASSERT(it.m_table == this);
        CODE_ASSERT(this->IsUsed(it.m_bucket));
        this->EraseAt(it.m_bucket);
    }

    using Table::erase;

    iterator begin() { return iterator(this, this->FirstUsedFrom(0)); }
    iterator end() { return iterator(this, this->m_numBuckets); }
    const_iterator begin() const { return const_iterator(this, this->FirstUsedFrom(0)); }
    const_iterator end() const { return const_iterator(this, this->m_numBuckets); }
};

} // namespace util
