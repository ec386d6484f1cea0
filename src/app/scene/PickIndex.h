#pragma once

#include "app/entities/Entity.h"
#include "math/BoundingBox2.h"
#include "physics/Forward.h"
#include "util/HashMap_Closed.h"

#include <cstdint>
#include <vector>

namespace app
{

// The scene's searches by place, answered from the simulation's tree of shape boxes: the
// entities whose shapes' boxes meet a box, and every entity without a shape in the tree (a
// joint, a pen, a plane, a shape outside the simulation), which its own test must judge.
// Candidates are positions in the entity list, ascending, so that a search keeps the list's
// order. What it knows of the list it rebuilds when the list or the tree's members change.
class PickIndex
{
public:
    PickIndex();

    // For tests: every search walks the whole list instead.
    static inline bool s_walkWholeList = false;

    // The list's version must change with every change of the list. The answer stays valid
    // until the next call.
    const std::vector<uint32_t>& Candidates(const EntityList& list, uint64_t listVersion,
                                            const math::BoundingBox2& box);

private:
    struct Placed
    {
        uint32_t position;
        const Entity* entity;
    };

    bool Collect(const EntityList& list, const math::BoundingBox2& box);
    void Rebuild(const EntityList& list, const physics::BroadPhase& broadPhase);

    // The entity of each shape in the tree that has one in the list, and its position.
    util::HashMap_Closed<const physics::AbstractGeom*, Placed> m_placeOfGeom;
    // The positions of the rest and their entities.
    std::vector<uint32_t> m_otherPositions;
    std::vector<const Entity*> m_otherEntities;
    bool m_built;
    uint64_t m_listVersion;
    size_t m_listSize;
    uint64_t m_treeVersion;
    std::vector<uint32_t> m_candidates;
};

// Every position of the list, for the searches that walk it whole.
std::vector<uint32_t> AllPositions(const EntityList& list);

} // namespace app
