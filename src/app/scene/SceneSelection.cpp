/*
 * Turns clicks, area picks and kind choices into changes of the scene's current selection.
 * SelectAt and GetEntitiesInside gather entities and water particles into a fresh group and pass
 * it to UpdateSelection, where the modifiers held at that moment decide how it combines with
 * m_selection. SelectByKind takes another path: it refills the selection in place, filtering
 * through the table of kind tests. The picking functions return an empty group rather than null,
 * which UpdateSelection relies on because it dereferences the pick at once.
 */
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "input/Input.h"
#include "physics/Simulation.h"

namespace app
{

namespace
{

// The scene's selection operations get no event: they read the modifiers held now.
bool IsModifierDown(input::Input::Modifier which)
{
    return input::Input::GetInstance()->IsModifierDown(which);
}

template <class Kind> bool IsOf(const EntityPtr& entity)
{
    return dynamic_cast<const Kind*>(entity.Get()) != nullptr;
}

// A null entity fails the handle's check rather than passing over.
bool IsChainMember(const EntityPtr& entity)
{
    return bool(entity->m_chain);
}

// The test of each kind the selection menu offers, in the order of SelectableKind.
bool (*const kKindTests[])(const EntityPtr&) = {
    IsOf<PolyEntity>,   IsOf<HingeEntity>,  IsOf<PlaneEntity>,    IsOf<CircleEntity>,
    IsOf<SpringEntity>, IsOf<TracerEntity>, IsOf<FixJointEntity>, IsOf<LaserPenEntity>,
    IsOf<BoxEntity>,    IsChainMember,
};
// Catches a missing test but not two swapped ones: the enum value is the index, and ChainMembers
// must stay the last kind.
static_assert(sizeof(kKindTests) / sizeof(kKindTests[0]) ==
                  size_t(SelectableKind::ChainMembers) + 1,
              "one test for every kind");

} // namespace

bool IsOfKind(const EntityPtr& entity, SelectableKind kind)
{
    return kKindTests[size_t(kind)](entity);
}

// ---- the selection's operations ----

void Scene::UpdateSelection(GroupPtr picked, bool replace)
{
    Group& pick = *picked;
    Group& selection = *m_selection;
    if (replace)
        return Select(picked);
    // An empty selection takes the pick whatever keys are held; otherwise Shift would subtract
    // from nothing and the click would have no effect.
    if (selection.IsEmpty())
    {
        selection.AddGroup(picked);
        return;
    }
    const bool ctrl = IsModifierDown(input::Input::kEitherCtrl);
    const bool shift = IsModifierDown(input::Input::kEitherShift);
    // The pair is tested before the single keys, which would otherwise claim it. With A and B
    // selected and B and C picked, both keys give A and C, Ctrl gives A, B and C, and Shift leaves
    // A.
    if (ctrl && shift)
        Select(Group::SymmetricDifference(m_selection, picked));
    else if (ctrl)
        selection.AddGroup(picked);
    else if (shift)
        Deselect(pick);
    else
        Select(picked);
}

// Copies first: the pick may be the selection itself.
void Scene::Deselect(const Group& picked)
{
    const EntitySet entities = picked.m_entities;
    const Group::ParticleSet particles = picked.m_particles;
    for (const EntityPtr& entity : entities)
        m_selection->Remove(entity);
    for (const physics::ParticlePtr& particle : particles)
        m_selection->RemoveParticle(particle);
}

GroupPtr Scene::GetClickGroup(const math::Vec2& point, bool includeWater) const
{
    const GroupPtr picked(new Group());
    const EntityPtr entity = GetEntityAt(point, false);
    // Water is looked up only where no entity is hit, so an entity lying over water wins the
    // click.
    if (!entity)
    {
        if (includeWater)
            for (const physics::ParticlePtr& particle : GetWaterAt(point))
                picked->AddParticle(particle);
        return picked;
    }
    picked->Add(entity);
    // Alt narrows the pick to the entity itself, skipping both chain neighbours and user groups.
    if (IsModifierDown(input::Input::kEitherAlt))
        return picked;
    if (entity->m_chain)
    {
        EntitySet neighbors;
        entity->m_chain->GetNeighbors(entity, false, neighbors);
        for (const EntityPtr& neighbor : neighbors)
            picked->Add(neighbor);
    }
    // Only the clicked entity's groups are added; those of its chain neighbours are not followed.
    AddGroupsHolding(entity, *picked);
    return picked;
}

std::vector<GroupPtr> Scene::GetOtherUserGroups() const
{
    std::vector<GroupPtr> groups;
    for (const GroupPtr& group : m_groups)
        if (group->m_isUserGroup && group != m_selection)
            groups.push_back(group);
    return groups;
}

// The user groups of the scene's content that hold the entity; the selection and the group
// the camera follows are roles, not content.
void Scene::AddGroupsHolding(const EntityPtr& entity, Group& picked) const
{
    const GroupPtr& tracked = m_camera->GetTrackedGroup();
    for (const GroupPtr& group : m_groups)
    {
        if (!group->m_isUserGroup || group == m_selection || group == tracked)
            continue;
        if (group->m_entities.find(entity) != group->m_entities.end())
            picked.AddGroup(group);
    }
}

bool Scene::SelectAt(const math::Vec2& point, bool replace)
{
    UpdateSelection(GetClickGroup(point, true), replace);
    // Tells whether anything is selected now, not whether the click hit: a Ctrl-click on empty
    // ground keeps an existing selection and returns true.
    return !m_selection->IsEmpty();
}

bool Scene::IsSelectionAt(const math::Vec2& point) const
{
    return GetEntityAt(point, true) || IsSelectedWaterAt(point);
}

bool Scene::IsSelectedWaterAt(const math::Vec2& point) const
{
    const math::real radius = GetWaterPickRadius();
    // Squared lengths are compared, strictly: with radius 2 the limit is 4, so an offset of (1, 1)
    // hits and (2, 0) misses.
    const math::real radiusSq = radius * radius;
    for (const physics::ParticlePtr& particle : m_selection->m_particles)
        if ((particle->m_pos - point).SqrLength() < radiusSq)
            return true;
    return false;
}

// The layer filter hides entities, never water.
bool Scene::GetEntitiesInside(const physics::Geom& shape)
{
    const GroupPtr inside(new Group());
    for (const EntityPtr& entity : m_entityList)
        if (PassesFilter(entity) && entity->IsInsideShape(shape))
            inside->Add(entity);
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
        if (shape.IsInside(particle->m_pos))
            inside->AddParticle(particle);
    // Returning here keeps the old selection; an empty pick without modifiers would go on to
    // replace it.
    if (inside->IsEmpty())
        return false;
    UpdateSelection(inside, false);
    return true;
}

void Scene::SelectByKind(const EntitySet& entities, SelectableKind kind)
{
    Group& selection = *m_selection;
    // The given set must not be the selection's own, since it is read only after this clearing.
    selection.m_entities.clear();
    selection.m_particles.clear();
    selection.OnChange();
    for (const EntityPtr& entity : entities)
        if (IsOfKind(entity, kind) && HasEntity(entity))
            selection.Add(entity);
}

} // namespace app
