/*
 * Keeps a set of entities and a set of particles and tells watchers when either changes. The
 * single-member mutators test membership first, alter the set, then run OnChange, which flags the
 * scene's selection and calls the callbacks. Bulk additions insert straight into the sets so that
 * one notification covers the batch, while remapping and trimming go member by member. The sets
 * are public, so code that writes them directly has to call OnChange itself if watchers are to
 * hear of it. Boxes, descriptions and comparisons are worked out afresh from the sets on each
 * call.
 */
#include "app/scene/Group.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Scene.h"
#include "gui/Runtime.h"
#include "physics/Simulation.h"
#include "physics/water/SPH.h"
#include "script/ReflectedSerializer.h"
#include "util/LexCast.h"

namespace app
{

namespace
{

template <class T> bool Contains(const util::HashSet_Closed<T>& set, const T& key)
{
    return set.find(key) != set.end();
}

// The cast also accepts types derived from Kind, which is why the order of the table below
// matters.
template <class Kind> bool IsOf(const Entity& entity)
{
    return dynamic_cast<const Kind*>(&entity) != nullptr;
}

// The kinds a description names, the narrowest first.
const struct
{
    // Also the tail of the translation key: "Box" becomes "Type_Box".
    const char* name;
    bool (*isOf)(const Entity&);
} kKinds[] = {
    {"Box", IsOf<BoxEntity>},       {"Circle", IsOf<CircleEntity>},
    {"Polygon", IsOf<PolyEntity>},  {"Plane", IsOf<PlaneEntity>},
    {"Geom", IsOf<GeomEntity>},     {"FixJoint", IsOf<FixJointEntity>},
    {"Hinge", IsOf<HingeEntity>},   {"Spring", IsOf<SpringEntity>},
    {"Tracer", IsOf<TracerEntity>}, {"LaserPen", IsOf<LaserPenEntity>},
};

// Skips a box with an infinite or NaN corner, so that one unbounded member does not swallow the
// finite extent of the others.
void MergeFinite(math::BoundingBox2& into, const math::BoundingBox2& box)
{
    if (!math::IsFinite(box.min) || !math::IsFinite(box.max))
        return;
    into.Add(box.min);
    into.Add(box.max);
}

} // namespace

Group::Group(const util::String& name) : m_name(name), m_isUserGroup(true) {}

Group::Group(const EntitySet& entities) : m_isUserGroup(true)
{
    for (const EntityPtr& entity : entities)
        m_entities.insert(entity);
    if (!m_entities.empty())
        OnChange();
}

// Goes through Add, so a null entity trips the assertion there.
Group::Group(EntityPtr entity) : m_isUserGroup(true)
{
    Add(entity);
}

Group::~Group() = default;

bool Group::Add(EntityPtr entity)
{
    CODE_ASSERT(entity);
    if (Contains(m_entities, entity))
        return false;
    m_entities.insert(entity);
    OnChange();
    return true;
}

void Group::Remove(const EntityPtr& entity)
{
    if (!Contains(m_entities, entity))
        return;
    m_entities.erase(entity);
    OnChange();
}

void Group::AddParticle(const physics::ParticlePtr& particle)
{
    if (Contains(m_particles, particle))
        return;
    m_particles.insert(particle);
    OnChange();
}

void Group::RemoveParticle(const physics::ParticlePtr& particle)
{
    if (!Contains(m_particles, particle))
        return;
    m_particles.erase(particle);
    OnChange();
}

bool Group::AddGroup(GroupPtr other)
{
    return AddMembersOf(*other);
}

// Inserts directly instead of calling Add, which would notify for each member. Entities are
// announced before the particles go in, so a callback of the first notification does not see the
// new particles yet. Given the group itself, it finds every member present and inserts nothing
// during the walk.
bool Group::AddMembersOf(const Group& other)
{
    bool addedEntity = false;
    for (const EntityPtr& entity : other.m_entities)
        if (!Contains(m_entities, entity))
        {
            m_entities.insert(entity);
            addedEntity = true;
        }
    if (addedEntity)
        OnChange();
    bool addedParticle = false;
    for (const physics::ParticlePtr& particle : other.m_particles)
        if (!Contains(m_particles, particle))
        {
            m_particles.insert(particle);
            addedParticle = true;
        }
    if (addedParticle)
        OnChange();
    return addedEntity || addedParticle;
}

void Group::RemapEntities(const EntityMap& replacements)
{
    // Remove and Add alter m_entities, so the walk runs over a copy. Callbacks fire between the
    // two calls and see the group without either the old entity or, unless it was a member
    // already, its replacement.
    const EntitySet members = m_entities;
    for (const EntityPtr& entity : members)
    {
        const EntityMap::const_iterator found = replacements.find(entity);
        if (found == replacements.end())
            continue;
        Remove(entity);
        Add(found->second);
    }
}

void Group::Trim()
{
    const Scene& scene = *Scene::GetInstance();
    // Collected first and removed afterwards, because Remove erases from the very set this loop
    // walks.
    EntitySet goneEntities;
    for (const EntityPtr& entity : m_entities)
        if (!scene.HasEntity(entity))
            goneEntities.insert(entity);
    for (const EntityPtr& entity : goneEntities)
        Remove(entity);

    const physics::Simulation& simulation = *physics::Simulation::GetInstance();
    ParticleSet goneParticles;
    for (const physics::ParticlePtr& particle : m_particles)
        if (!simulation.HasParticle(particle))
            goneParticles.insert(particle);
    for (const physics::ParticlePtr& particle : goneParticles)
        RemoveParticle(particle);
}

void Group::OnChange()
{
    // A group can live before the scene does, and then it is not the selection.
    if (Scene::s_instance && Scene::s_instance->m_selection == this)
        Scene::s_instance->MarkSelectionChanged();
    // Comes after the selection is marked, so callbacks run with the mark already set.
    m_changeCallbacks.CallAll();
}

bool Group::ContainsAll(const EntitySet& entities) const
{
    for (const EntityPtr& entity : entities)
        if (!Contains(m_entities, entity))
            return false;
    return true;
}

bool Group::ContainsAny(const EntitySet& entities) const
{
    for (const EntityPtr& entity : entities)
        if (Contains(m_entities, entity))
            return true;
    return false;
}

bool Group::SharesMembers(const GroupPtr& other) const
{
    if (ContainsAny(other->m_entities))
        return true;
    for (const physics::ParticlePtr& particle : other->m_particles)
        if (Contains(m_particles, particle))
            return true;
    return false;
}

std::vector<uint32_t> Group::GetEntityIDs() const
{
    std::vector<uint32_t> ids;
    ids.reserve(m_entities.size());
    for (const EntityPtr& entity : m_entities)
        ids.push_back(entity->GetEntityID());
    return ids;
}

math::BoundingBox2 Group::CalcAABB() const
{
    math::BoundingBox2 box;
    for (const EntityPtr& entity : m_entities)
        MergeFinite(box, entity->CalcAABB());
    const math::real radius = physics::SPH::GetInstance()->m_radius.Get();
    // A particle at (1, 2) with radius 0.1 covers (0.9, 1.9) to (1.1, 2.1).
    const math::Vec2 extent(radius, radius);
    for (const physics::ParticlePtr& particle : m_particles)
        MergeFinite(box, math::BoundingBox2(particle->m_pos - extent, particle->m_pos + extent));
    return box;
}

math::OBB2D Group::CalcOBB() const
{
    math::Vec2List points;
    for (const EntityPtr& entity : m_entities)
        entity->AddPoints(points);
    // Particles count as bare points here, without the radius that CalcAABB adds.
    for (const physics::ParticlePtr& particle : m_particles)
        points.push_back(particle->m_pos);
    return math::OBB2D::Fit(points.data(), points.size());
}

// Particles matter only when there are no entities. Three boxes give "3 " and the translation of
// "Type_Box_plural", whatever water is with them.
util::String Group::GetDescription() const
{
    if (m_entities.empty())
        return gui::Translate(m_particles.empty() ? "EmptyGroup" : "WaterGroup");
    const util::String key = "Type_" + GetKind();
    if (m_entities.size() == 1)
        return gui::Translate(key);
    return util::ToString(m_entities.size()) + " " + gui::Translate(key + "_plural");
}

// Needs at least one entity: with none, the first row would fit and the answer would be "Box".
// GetDescription handles that case before calling.
util::String Group::GetKind() const
{
    for (const auto& kind : kKinds)
    {
        bool all = true;
        for (const EntityPtr& entity : m_entities)
            all = all && kind.isOf(*entity);
        // The first row that fits all members wins, so a wider kind placed earlier would hide the
        // narrower ones. A mix that no row covers falls through to "Entity".
        if (all)
            return kind.name;
    }
    return "Entity";
}

GroupPtr Group::Copy() const
{
    const GroupPtr copy(new Group(m_name + "_"));
    // The constructor sets the flag to true, so a working copy's cleared flag has to be carried
    // over. Change callbacks are not copied; watchers of the original hear nothing from the copy.
    copy->m_isUserGroup = m_isUserGroup;
    copy->AddMembersOf(*this);
    return copy;
}

// One pass over each side for each kind of member: {1, 2} and {2, 3} give {1, 3}, and a group
// compared with itself gives an empty one. Both pointers must be set.
GroupPtr Group::SymmetricDifference(const GroupPtr& a, const GroupPtr& b)
{
    const GroupPtr result(new Group());
    for (const EntityPtr& entity : a->m_entities)
        if (!Contains(b->m_entities, entity))
            result->Add(entity);
    for (const EntityPtr& entity : b->m_entities)
        if (!Contains(a->m_entities, entity))
            result->Add(entity);
    for (const physics::ParticlePtr& particle : a->m_particles)
        if (!Contains(b->m_particles, particle))
            result->AddParticle(particle);
    for (const physics::ParticlePtr& particle : b->m_particles)
        if (!Contains(a->m_particles, particle))
            result->AddParticle(particle);
    return result;
}

void Group::WriteName(script::ReflectedSerializer& serializer) const
{
    serializer.Set("name", m_name);
}

void Group::ReadName(const script::ReflectedSerializer& serializer)
{
    // A new name changes neither set, so OnChange is not called.
    m_name = serializer.Get<util::String>("name");
}

} // namespace app
