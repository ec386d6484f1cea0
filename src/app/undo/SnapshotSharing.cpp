/*
 * Finds what a new snapshot can take over from the previous one. SameRecord compares two attribute
 * records entry by entry, going into nested lists, and takes as different whatever it cannot
 * compare. The two Find methods first try a cursor that follows the previous snapshot's order,
 * then a hash index built at the first miss. Calls that come in that same order need no index
 * while nothing was added or removed.
 */
#include "app/undo/SnapshotSharing.h"

#include "script/ReflectedSerializer.h"

#include <functional>
#include <string>

namespace app
{

namespace
{

// Lists deeper than this are taken for different: values come from scene files.
const int kMaxListDepth = 16;

// Matches the exact type only: an object of a class derived from Value<T> gives null.
template <class T> const script::Value<T>* AsValue(const script::Object& object)
{
    return typeid(object) == typeid(script::Value<T>)
               ? static_cast<const script::Value<T>*>(&object)
               : nullptr;
}

bool SameObject(const script::ObjectPtr& a, const script::ObjectPtr& b, int depth);

// The outermost list has depth 0, so 16 nested levels are compared and a distinct list on the 17th
// counts as different, even an empty one. This also bounds the recursion.
bool SameList(const script::List& a, const script::List& b, int depth)
{
    const script::ObjectList& first = a.GetElements();
    const script::ObjectList& second = b.GetElements();
    if (first.size() != second.size() || depth >= kMaxListDepth)
        return false;
    for (size_t i = 0; i < first.size(); ++i)
        if (!SameObject(first[i], second[i], depth + 1))
            return false;
    return true;
}

bool SameObject(const script::ObjectPtr& a, const script::ObjectPtr& b, int depth)
{
    if (a == b)
        return true;
    // Past this check both types are equal, so when AsValue matches a it cannot be null for b. An
    // int 1 and a float 1 already differ here.
    if (!a || !b || typeid(*a) != typeid(*b))
        return false;
    if (const auto* value = AsValue<float>(*a))
        return SameBits(value->GetValue(), AsValue<float>(*b)->GetValue());
    if (const auto* value = AsValue<int>(*a))
        return value->GetValue() == AsValue<int>(*b)->GetValue();
    if (const auto* value = AsValue<bool>(*a))
        return value->GetValue() == AsValue<bool>(*b)->GetValue();
    if (const auto* value = AsValue<std::string>(*a))
        return value->GetValue() == AsValue<std::string>(*b)->GetValue();
    if (typeid(*a) == typeid(script::NullObject))
        return true;
    if (typeid(*a) == typeid(script::List))
        return SameList(static_cast<const script::List&>(*a), static_cast<const script::List&>(*b),
                        depth);
    return false;
}

// The same names, spelt alike, in the same order, with entries the test finds the same.
template <class Map, class Same> bool SameEntries(const Map& a, const Map& b, const Same& same)
{
    // With equal sizes the second iterator cannot run past its end, so the loop tests only the
    // first.
    if (a.size() != b.size())
        return false;
    auto second = b.begin();
    for (auto first = a.begin(); first != a.end(); ++first, ++second)
        if (first->first != second->first || !same(first->second, second->second))
            return false;
    return true;
}

} // namespace

bool SameRecord(const script::ReflectedSerializer& a, const script::ReflectedSerializer& b)
{
    auto sameValue = [](const script::ObjectPtr& x, const script::ObjectPtr& y)
    { return SameObject(x, y, 0); };
    auto sameCode = [](const script::ExpressionPtr& x, const script::ExpressionPtr& y)
    { return x == y; };
    return SameEntries(a.GetValues(), b.GetValues(), sameValue) &&
           SameEntries(a.GetExpressions(), b.GetExpressions(), sameCode);
}

size_t SnapshotSharing::LinkKeyHash::operator()(const LinkKey& key) const
{
    return std::hash<const void*>()(key.first) ^ (key.second.hash_code() * 31);
}

// Keeps a bare pointer, so the previous snapshot must outlive the lookups.
SnapshotSharing::SnapshotSharing(const Snapshot* previous)
    : m_previous(previous), m_recordCursor(0), m_linkCursor(0), m_recordsIndexed(false),
      m_linksIndexed(false)
{
}

SnapshotSharing::~SnapshotSharing() = default;

size_t SnapshotSharing::FindSameRecord(const Entity* entity,
                                       const script::ReflectedSerializer& fresh)
{
    if (!m_previous)
        return kNone;
    const std::vector<Snapshot::EntityState>& states = m_previous->GetEntityStates();
    size_t place = m_recordCursor;
    // With A, B, C in the previous snapshot and B now gone, A matches at 0 and moves the cursor to
    // 1; C does not match there, so the index gives 2 and the cursor goes on to 3.
    if (place >= states.size() || states[place].first.Get() != entity)
    {
        IndexRecords();
        const auto found = m_recordPlaces.find(entity);
        // An unknown entity leaves the cursor alone, so the next known one can still match
        // directly.
        if (found == m_recordPlaces.end())
            return kNone;
        place = found->second;
    }
    // Moved on even when the records differ, since the place was right.
    m_recordCursor = place + 1;
    return SameRecord(*states[place].second, fresh) ? place : kNone;
}

Snapshot::RestoreHelperPtr SnapshotSharing::FindCurrentLink(const util::Pointee* subject,
                                                            const std::type_info& kind)
{
    if (!m_previous)
        return Snapshot::RestoreHelperPtr();
    const std::vector<Snapshot::RestoreHelperPtr>& links = m_previous->GetRestoreHelpers();
    size_t place = m_linkCursor;
    // The kind must match too, as one object may have links of several kinds.
    if (place >= links.size() || links[place]->GetSubject() != subject ||
        typeid(*links[place]) != kind)
    {
        IndexLinks();
        const auto found = m_linkPlaces.find(LinkKey(subject, std::type_index(kind)));
        if (found == m_linkPlaces.end())
            return Snapshot::RestoreHelperPtr();
        place = found->second;
    }
    m_linkCursor = place + 1;
    // The old link itself tells whether it still holds, so no fresh one is needed to compare with.
    return links[place]->IsCurrent() ? links[place] : Snapshot::RestoreHelperPtr();
}

void SnapshotSharing::IndexRecords()
{
    if (m_recordsIndexed)
        return;
    m_recordsIndexed = true;
    const std::vector<Snapshot::EntityState>& states = m_previous->GetEntityStates();
    m_recordPlaces.reserve(states.size());
    // If an entity occurs twice, emplace keeps its first place.
    for (size_t i = 0; i < states.size(); ++i)
        m_recordPlaces.emplace(states[i].first.Get(), i);
}

void SnapshotSharing::IndexLinks()
{
    if (m_linksIndexed)
        return;
    m_linksIndexed = true;
    const std::vector<Snapshot::RestoreHelperPtr>& links = m_previous->GetRestoreHelpers();
    m_linkPlaces.reserve(links.size());
    for (size_t i = 0; i < links.size(); ++i)
    {
        const Snapshot::RestoreHelper& link = *links[i];
        m_linkPlaces.emplace(LinkKey(link.GetSubject(), std::type_index(typeid(link))), i);
    }
}

} // namespace app
