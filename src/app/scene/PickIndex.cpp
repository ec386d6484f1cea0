/*
 * Keeps a map from tree shapes to list positions and answers box searches through it. Candidates
 * compares the list's version and size and the tree's version with those of the last build,
 * rebuilds on a difference, and lets Collect gather and sort the positions. Collect also checks
 * each recorded entity against the list, and a mismatch leads to one more rebuild and search. The
 * entity pointers kept here own nothing and are only compared.
 */
#include "app/scene/PickIndex.h"

#include "app/entities/FiniteGeomEntity.h"
#include "physics/Simulation.h"
#include "physics/collision/BroadPhase.h"

#include <algorithm>

namespace app
{

// The zeros could equal real versions and sizes, so m_built alone forces the first build.
PickIndex::PickIndex() : m_built(false), m_listVersion(0), m_listSize(0), m_treeVersion(0) {}

// A candidate whose entity is not where the index left it means the list changed unseen:
// the index is rebuilt and asked again.
const std::vector<uint32_t>& PickIndex::Candidates(const EntityList& list, uint64_t listVersion,
                                                   const math::BoundingBox2& box)
{
    physics::BroadPhase& broadPhase = *physics::Simulation::GetInstance()->GetBroadPhase();
    // The result is dropped; the call comes first so that anything the getter does to the tree is
    // done before its version is compared.
    broadPhase.GetShapeTree();
    if (!m_built || listVersion != m_listVersion || list.size() != m_listSize ||
        broadPhase.GetShapeTreeVersion() != m_treeVersion)
    {
        Rebuild(list, broadPhase);
        m_listVersion = listVersion;
    }
    if (!Collect(list, box))
    {
        Rebuild(list, broadPhase);
        // The answer needs no check: the index was just built from this same list.
        Collect(list, box);
    }
    return m_candidates;
}

bool PickIndex::Collect(const EntityList& list, const math::BoundingBox2& box)
{
    m_candidates.clear();
    bool current = true;
    const auto take = [&](uint32_t position, const Entity* entity)
    {
        // The bound comes first because the list may have shrunk. On a mismatch the candidates are
        // incomplete and the caller must rebuild.
        if (position < list.size() && list[position].Get() == entity)
            m_candidates.push_back(position);
        else
            current = false;
    };
    const physics::ShapeTree& tree =
        physics::Simulation::GetInstance()->GetBroadPhase()->GetShapeTree();
    tree.Query(box,
               [&](const physics::AbstractGeom* geom)
               {
                   const auto found = m_placeOfGeom.find(geom);
                   // A shape in the tree may have no entity in the list; it is passed over.
                   if (found != m_placeOfGeom.end())
                       take(found->second.position, found->second.entity);
               });
    for (size_t i = 0; i < m_otherPositions.size(); ++i)
        take(m_otherPositions[i], m_otherEntities[i]);
    // Tree hits come in the tree's order and the rest follow: 7, 2, then 0, 5 becomes 0, 2, 5, 7.
    std::sort(m_candidates.begin(), m_candidates.end());
    return current;
}

void PickIndex::Rebuild(const EntityList& list, const physics::BroadPhase& broadPhase)
{
    m_placeOfGeom.clear();
    m_otherPositions.clear();
    m_otherEntities.clear();
    for (uint32_t i = 0; i < uint32_t(list.size()); ++i)
    {
        const Entity* entity = list[i].Get();
        const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(entity);
        const physics::Geom* geom = shape ? shape->GetGeom().Get() : nullptr;
        // When two entities share a shape, the first takes the map entry and the second joins the
        // others, so it is still offered for every box.
        if (geom && broadPhase.IsInShapeTree(geom) &&
            !(m_placeOfGeom.find(geom) != m_placeOfGeom.end()))
        {
            m_placeOfGeom.insert(geom, Placed{i, entity});
            continue;
        }
        m_otherPositions.push_back(i);
        m_otherEntities.push_back(entity);
    }
    m_built = true;
    // The list's version is not known here; Candidates records it after the call.
    m_listSize = list.size();
    m_treeVersion = broadPhase.GetShapeTreeVersion();
}

std::vector<uint32_t> AllPositions(const EntityList& list)
{
    std::vector<uint32_t> positions(list.size());
    for (uint32_t i = 0; i < uint32_t(positions.size()); ++i)
        positions[i] = i;
    return positions;
}

} // namespace app
