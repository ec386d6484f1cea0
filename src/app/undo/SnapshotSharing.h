#pragma once

#include "app/undo/Snapshot.h"

#include <cstddef>
#include <cstring>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace app
{

// What a new snapshot may take over from the one taken before it: the attribute records and
// restore records that came out the same, so that a history costs what its edits changed.
// Records never change once made, so holding the previous one is as good as a copy of it.
// Each is looked for first where an unchanged world puts it, then by its object.
class SnapshotSharing
{
public:
    // Nothing is shared without a previous snapshot.
    explicit SnapshotSharing(const Snapshot* previous);
    ~SnapshotSharing();

    static constexpr size_t kNone = size_t(-1);

    // The place among the previous snapshot's entity states of the entity's record when it
    // holds what the fresh one does; kNone otherwise.
    size_t FindSameRecord(const Entity* entity, const script::ReflectedSerializer& fresh);
    // The previous restore record of the kind for the object, when a new one would hold
    // what it does; else null.
    Snapshot::RestoreHelperPtr FindCurrentLink(const util::Pointee* subject,
                                               const std::type_info& kind);

private:
    using LinkKey = std::pair<const util::Pointee*, std::type_index>;
    struct LinkKeyHash
    {
        size_t operator()(const LinkKey& key) const;
    };

    void IndexRecords();
    void IndexLinks();

    const Snapshot* m_previous;
    size_t m_recordCursor;
    size_t m_linkCursor;
    bool m_recordsIndexed;
    bool m_linksIndexed;
    std::unordered_map<const Entity*, size_t> m_recordPlaces;
    std::unordered_map<LinkKey, size_t, LinkKeyHash> m_linkPlaces;
};

// Whether two records hold the same: the same names in the same order, the same values, and
// the very same code. Values of other kinds than flags, numbers, texts and lists are the same
// only when they are the same object.
bool SameRecord(const script::ReflectedSerializer& a, const script::ReflectedSerializer& b);

// By the bits, so that -0 and 0 differ and a NaN equals itself; for types without padding.
template <class T> bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace app
