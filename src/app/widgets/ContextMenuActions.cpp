/*
 * Carries out the context menu's commands on a group of entities and particles, and answers
 * whether the selection belongs to a user group. MakeCallback binds a command to a group, and
 * RunOnGroup hands the command its own pointer when the menu entry fires. Mirroring, cloning and
 * dissolving take a snapshot before the first change and push it at the end, while erasing goes
 * through an undoable action instead. Commands that can find nothing to do, such as
 * UseSelectionAsChain and SelectAlike, close the menus only on success.
 */
#include "app/widgets/ContextMenuActions.h"

#include "app/base/Shell.h"
#include "app/entities/JointEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Chain.h"
#include "app/scene/ChainTemplate.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/ChainTool.h"
#include "app/tools/Tools.h"
#include "app/undo/EraseEntities.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "physics/Simulation.h"

#include <boost/bind/bind.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace app
{

namespace
{

// A clone keeps this part of its source's width clear, plus half a screen centimetre.
const math::real kCloneGapFactor = 1.05f;

void CloseMenus()
{
    GetShell().CloseMenus();
}

// A colour's exact bits, -0 as 0; none when a component is NaN, which equals nothing.
using ColourKey = std::array<std::uint32_t, 4>;

std::optional<ColourKey> KeyOfColour(const math::Vec4& colour)
{
    ColourKey key;
    const float components[4] = {colour.x, colour.y, colour.z, colour.w};
    for (size_t i = 0; i < 4; ++i)
    {
        if (std::isnan(components[i]))
            return std::nullopt;
        // -0 and 0 compare equal but differ in their sign bit, so without this step two equal
        // colours would land in different buckets.
        const float component = components[i] == 0 ? 0.0f : components[i];
        std::memcpy(&key[i], &component, sizeof component);
    }
    return key;
}

struct ColourKeyHash
{
    size_t operator()(const ColourKey& key) const
    {
        // Multiplying before mixing in the next component makes the order count: bits 1, 0 lead to
        // 1000003 but 0, 1 lead to 1. A collision costs time and not correctness, because the map
        // still compares the whole keys.
        size_t hash = 0;
        for (const std::uint32_t bits : key)
            hash = hash * 1000003u ^ bits;
        return hash;
    }
};

// Every member of every chain that a member of the group belongs to.
EntitySet ChainMembers(const Group& group)
{
    EntitySet members;
    for (const EntityPtr& entity : group.m_entities)
    {
        // Chains are inserted whole, so an entity already in the set has had its chain collected.
        // A group of 50 links of one chain walks that chain once instead of 50 times.
        if (!entity->m_chain || members.find(entity) != members.end())
            continue;
        for (const EntityPtr& member : entity->m_chain->GetEntities())
            members.insert(member);
    }
    return members;
}

// Whether the selection holds every one of the group's members, and as many.
bool EqualsSelection(const Group& group, const Group& selection)
{
    // Without the size test a subset would pass: {A, B} is wholly contained in a selection of {A,
    // B, C}. With equal sizes, containment in one direction is enough. Two empty groups count as
    // equal.
    if (group.m_entities.size() != selection.m_entities.size() ||
        group.m_particles.size() != selection.m_particles.size())
        return false;
    for (const EntityPtr& entity : group.m_entities)
        if (selection.m_entities.find(entity) == selection.m_entities.end())
            return false;
    for (const physics::ParticlePtr& particle : group.m_particles)
        if (selection.m_particles.find(particle) == selection.m_particles.end())
            return false;
    return true;
}

bool HoldsSelectedParticle(const Group& group, const Group& selection)
{
    for (const physics::ParticlePtr& particle : group.m_particles)
        if (selection.m_particles.find(particle) != selection.m_particles.end())
            return true;
    return false;
}

// A copy for each call, so that an action taking the group by reference cannot change the
// one the callback holds.
void RunOnGroup(const boost::function<void(GroupPtr&)>& action, const GroupPtr& group)
{
    GroupPtr held(group);
    action(held);
}

} // namespace

util::CallbackPtr MakeCallback(const boost::function<void(GroupPtr&)>& action,
                               const GroupPtr& group)
{
    // The bound copy of the pointer keeps the group alive for as long as the callback exists.
    return util::CallbackPtr(
        new util::Callback(boost::bind(&RunOnGroup, action, group), group.Get()));
}

// Instantiates the template here for Camera and Scene, each with a member function that takes a
// group and one that takes nothing.
template void CloseMenusAndCall<Camera>(void (Camera::*)(GroupPtr), Camera*, GroupPtr);
template void CloseMenusAndCall<Scene>(void (Scene::*)(GroupPtr), Scene*, GroupPtr);
template void CloseMenusAndCall<Scene>(void (Scene::*)(), Scene*);
template void CloseMenusAndCall<Camera>(void (Camera::*)(), Camera*);

void EraseSelection(GroupPtr& group)
{
    CloseMenus();
    // An empty group closes the menus but leaves no undo step.
    if (group->IsEmpty())
        return;
    // The action gets its own copy of the group, so that later changes to the group held by the
    // caller do not alter what the step refers to.
    Undoer::GetInstance()->Do(ActionPtr(new EraseEntities("UndoErase", group->Copy())));
}

void MirrorSelection(GroupPtr& group)
{
    CloseMenus();
    const SnapshotPtr before(new Snapshot);
    group->Flip();
    Undoer::GetInstance()->PushSnapshot(before, "UndoMirror");
}

void CloneSelection(GroupPtr& group)
{
    CloseMenus();
    const SnapshotPtr before(new Snapshot);
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    // Stopped after the snapshot and before the box is measured, and written only if it is
    // running.
    if (simulation.m_running.Get())
        simulation.m_running->Set(false);
    const math::BoundingBox2 box = group->CalcAABB();
    const math::real width = box.max.x - box.min.x;
    // For a box from x = 1 to x = 3 and a centimetre of 0.1, dx is 2 * 1.05 + 0.05 = 2.15, which
    // leaves a gap of 0.15 between source and clone. The vertical shift is 0.
    const math::real dx = width * kCloneGapFactor + GetShell().GetCentimeter() * 0.5f;
    Scene& scene = *Scene::GetInstance();
    scene.Select(scene.FindCloneIntersections(group, true, dx, 0));
    Undoer::GetInstance()->PushSnapshot(before, "UndoClone");
}

// Works on whole chains, even if the group holds a single link of one. Joints among the members
// are removed and the rest stay as loose entities: 3 links held by 2 joints leave 3 entities. The
// menus are not closed here.
void DissolveChain(GroupPtr& group)
{
    const SnapshotPtr before(new Snapshot);
    Scene& scene = *Scene::GetInstance();
    // The set is complete before the first link is cut, so clearing m_chain and removing entities
    // cannot disturb the loop, and its pointers keep a removed joint alive until the loop ends.
    for (const EntityPtr& member : ChainMembers(*group))
    {
        member->m_chain = ChainPtr();
        if (dynamic_cast<JointEntity*>(member.Get()))
            scene.RemoveEntity(member);
    }
    Undoer::GetInstance()->PushSnapshot(before, "UndoDissolveChain");
}

void UseSelectionAsChain(GroupPtr& group)
{
    const ChainToolPtr tool = Tools::GetInstance()->GetChainTool();
    if (!tool)
        return;
    const util::SharedPtr<ChainTemplate> link = ChainTool::UseAsChain(group);
    if (!link)
        return;
    // Set before the tool is selected, so that it already holds the new template when it becomes
    // current.
    tool->m_template = link;
    Tools::GetInstance()->SelectTool(ToolPtr(tool.Get()));
    CloseMenus();
}

// Selects the entities that pass the scene's filter and have a Similarity of 0 to some member of
// the group. Members are first sorted by colour, so a candidate is compared with those of its own
// colour alone: with 200 members in 200 different colours, that is at most one comparison instead
// of 200.
void SelectAlike(GroupPtr& group)
{
    Scene& scene = *Scene::GetInstance();
    const GroupPtr alike(new Group(util::String()));
    // Every kind's similarity adds the colour test, so only members of the candidate's exact
    // colour can match; kinds cannot be buckets, as a circle compares alike to a box.
    std::unordered_map<ColourKey, std::vector<const Entity*>, ColourKeyHash> membersByColour;
    for (const EntityPtr& member : group->m_entities)
        if (const auto key = KeyOfColour(member->GetColor()))
            membersByColour[*key].push_back(member.Get());
    for (const EntityPtr& candidate : scene.m_entityList)
    {
        if (!scene.PassesFilter(candidate))
            continue;
        const auto key = KeyOfColour(candidate->GetColor());
        if (!key)
            continue;
        const auto bucket = membersByColour.find(*key);
        if (bucket == membersByColour.end())
            continue;
        for (const Entity* member : bucket->second)
            if (member->Similarity(candidate.Get()) == 0)
            {
                alike->Add(candidate);
                // One matching member is enough, and going on could add the same candidate again.
                break;
            }
    }
    // Particles are not compared: one in the group brings in every particle of the simulation.
    if (!group->m_particles.empty())
        for (const physics::ParticlePtr& particle :
             physics::Simulation::GetInstance()->GetParticles())
            alike->AddParticle(particle);
    // If the filter or the colour test lets nothing through, the present selection and the open
    // menus stay as they are.
    if (alike->IsEmpty())
        return;
    scene.Select(alike);
    CloseMenus();
}

void RefreshEntityOptionsCallback()
{
    GetShell().RefreshEntityOptions();
}

// True for an exact match with one user group. With a user group {A, B} and A alone selected, this
// is false while SelectionInUserGroup is true.
bool IsWholeGroup()
{
    const Scene& scene = *Scene::GetInstance();
    for (const GroupPtr& group : scene.GetOtherUserGroups())
        if (EqualsSelection(*group, *scene.m_selection))
            return true;
    return false;
}

bool SelectionInUserGroup()
{
    const Scene& scene = *Scene::GetInstance();
    const std::vector<GroupPtr> groups = scene.GetOtherUserGroups();
    for (const GroupPtr& group : groups)
        if (group->ContainsAny(scene.m_selection->m_entities))
            return true;
    // Reached when no group shares an entity with the selection; one shared particle is then
    // enough.
    for (const GroupPtr& group : groups)
        if (HoldsSelectedParticle(*group, *scene.m_selection))
            return true;
    return false;
}

} // namespace app
