#pragma once

#include "app/entities/Entity.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace app
{

// The entities that one stroke of the chain tool made, by position. The chain holds its links
// weakly; each member holds the chain through its chain handle, so the chain lives as long as
// a member or another holder does.
class Chain : public util::Pointee
{
public:
    // Empty, with the next chain number.
    Chain();
    ~Chain() override;

    // Numbers grow by one with every chain made in the run and are never reused.
    int32_t GetNumber() const { return m_number; }

    // Places the entity at the position, which must be below 100000, and points its chain
    // handle here. Whatever held the position loses it.
    void AddEntity(size_t index, EntityPtr entity);
    // One past the last position placed; new members go there.
    size_t GetSize() const { return m_links.size(); }
    // The first position holding the entity; -1 for none.
    int32_t IndexOf(const EntityPtr& entity) const;
    // The living members, in position order.
    EntityList GetEntities() const;
    // Adds the members next to ent to the set, which is not emptied first. Inner members
    // reach along the chain in both directions up to a member the scene does not hold; the
    // ends flag lets them reach the first and the last member too.
    void GetNeighbors(EntityPtr ent, bool ends, EntitySet& set) const;

private:
    // Empty where nothing was placed or the entity died.
    std::vector<util::WeakPtr<Entity>> m_links;
    int32_t m_number;

    static int32_t s_chainCount;
};

} // namespace app
