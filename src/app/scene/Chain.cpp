/*
 * Keeps a chain's members by position through weak links, while each member's own handle keeps the
 * chain alive. Positions may have gaps, so neighbours are sought in the compacted list of living
 * members rather than in the links themselves.
 */
#include "app/scene/Chain.h"

#include "app/scene/Scene.h"

namespace app
{

int32_t Chain::s_chainCount = 0;

Chain::Chain() : m_number(s_chainCount++) {}

Chain::~Chain() = default;

void Chain::AddEntity(size_t index, EntityPtr entity)
{
    DATA_ASSERT(index < 100000);
    entity->m_chain = ChainPtr(this);
    if (index >= m_links.size())
        m_links.resize(index + 1);
    m_links[index] = entity.Get();
}

int32_t Chain::IndexOf(const EntityPtr& entity) const
{
    // A null entity matches the first gap, as an empty link also yields null.
    for (size_t i = 0; i < m_links.size(); ++i)
        if (m_links[i].Get() == entity.Get())
            return int32_t(i);
    return -1;
}

EntityList Chain::GetEntities() const
{
    EntityList entities;
    for (const util::WeakPtr<Entity>& link : m_links)
        if (link.Get())
            entities.push_back(EntityPtr(link.Get()));
    return entities;
}

void Chain::GetNeighbors(EntityPtr ent, bool ends, EntitySet& set) const
{
    CODE_ASSERT(ent);
    const EntityList members = GetEntities();
    const int n = int(members.size());
    int p = 0;
    while (p < n && members[p] != ent)
        ++p;
    if (p == n || p == 0 || p == n - 1)
        return;
    // Next to an end, a member reaches only that end, whatever the flag.
    if (p == 1)
    {
        set.insert(members[0]);
        return;
    }
    if (p == n - 2)
    {
        set.insert(members[n - 1]);
        return;
    }
    const Scene& scene = *Scene::GetInstance();
    // With five members and p = 2, t = 1 stops the loops at positions 3 and 1; with ends set, t =
    // 0 lets them reach 4 and 0.
    const int t = ends ? 0 : 1;
    for (int i = p + 1; i < n - t && scene.HasEntity(members[i]); ++i)
        set.insert(members[i]);
    for (int i = p - 1; i >= t && scene.HasEntity(members[i]); --i)
        set.insert(members[i]);
}

} // namespace app
