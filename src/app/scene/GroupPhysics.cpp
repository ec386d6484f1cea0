// The physical questions a group answers and the gluing of its shapes: energies, centres,
// pivots and the merging of bodies.

#include "app/base/Shell.h"
#include "app/entities/BodyMass.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/EnergyTotals.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/JointEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "math/Matrix3.h"
#include "physics/BodyEnergy.h"
#include "physics/Simulation.h"
#include "util/Profiler.h"

#include <cmath>
#include <vector>

namespace app
{

namespace
{

// A plane's weight at the pointer: enough to centre a group of planes alone, too little to
// move the centre of finite shapes.
const double kPlaneWeight = 1.0 / (1 << 30);

// Throws for a null member.
const FiniteGeomEntity* AsFiniteGeom(const EntityPtr& entity)
{
    return dynamic_cast<const FiniteGeomEntity*>(&*entity);
}

std::vector<const physics::Geom*> FiniteGeomsOf(const Group& group)
{
    std::vector<const physics::Geom*> geoms;
    for (const EntityPtr& entity : group.m_entities)
        if (const FiniteGeomEntity* shape = AsFiniteGeom(entity))
            geoms.push_back(&*shape->GetGeom());
    return geoms;
}

// Whether the attracting shape pulls the other by their layers; bodies, statics and the
// no-collide counts play no part.
bool IsAttractedBy(const physics::Geom& attractor, const physics::Geom& geom)
{
    const unsigned mask = attractor.GetCollideSet();
    if (attractor.GetHeteroCollide() && geom.GetHeteroCollide() && mask == geom.GetCollideSet())
        return attractor.GetCollideWater() != geom.GetCollideWater() && (mask & 0x7f) != 0;
    return (mask & geom.GetCollideSet() & 0x7f) != 0;
}

// Where the body will be after a step, so that the sum matches the step that follows.
math::Vec2 Ahead(const physics::AbstractBody& body, math::real dt)
{
    return body.m_pos + body.m_vel * dt;
}

double AttractionEnergy(const Group& group)
{
    const physics::Simulation& simulation = *physics::Simulation::GetInstance();
    const math::real dt = simulation.m_timeDelta.Get();
    const std::vector<const physics::Geom*> shapes = FiniteGeomsOf(group);
    double sum = 0;
    for (const physics::GeomPtr& attractorPtr : simulation.GetGeoms())
    {
        const physics::Geom& attractor = *attractorPtr;
        if (attractor.GetAttraction() == 0)
            continue;
        for (const physics::Geom* geom : shapes)
            if (geom != &attractor && IsAttractedBy(attractor, *geom))
                sum += attractor.AttractionPotential(Ahead(*geom, dt), MassOf(*geom));
        if (!attractor.GetCollideWater())
            continue;
        for (const physics::ParticlePtr& particle : group.m_particles)
            sum += attractor.AttractionPotential(Ahead(*particle, dt), MassOf(*particle));
    }
    return sum;
}

// Weighted sums of positions in double precision.
struct WeightedSum
{
    void Add(const math::Vec2& point, double weight)
    {
        x += point.x * weight;
        y += point.y * weight;
        total += weight;
    }
    bool HasMean() const
    {
        return total > 0 && std::isfinite(total) && std::isfinite(x) && std::isfinite(y);
    }
    math::Vec2 Mean() const { return math::Vec2(math::real(x / total), math::real(y / total)); }

    double x = 0;
    double y = 0;
    double total = 0;
};

// Of the kinds a group of one turns about its own centre.
bool TurnsAboutItself(const Group& group)
{
    if (!group.m_particles.empty())
        return true;
    const Entity* entity = &**group.m_entities.begin();
    return dynamic_cast<const HingeEntity*>(entity) ||
           dynamic_cast<const FixJointEntity*>(entity) ||
           dynamic_cast<const TracerEntity*>(entity) || dynamic_cast<const CircleEntity*>(entity);
}

// A list of pivot candidates that only tells whether it holds exactly one point.
struct PivotList
{
    void Add(const math::Vec2& candidate)
    {
        if (count++ == 0)
            point = candidate;
    }

    int count = 0;
    math::Vec2 point;
};

// The points where the scene's joints hold the group: the outward ends of joints that leave
// it and the middles of joints within it, hinges apart as well.
struct PivotLists
{
    void AddJoint(const JointEntity& joint, const physics::GeomSet& geoms, bool isMember);
    std::optional<math::Vec2> Pivot() const;

    PivotList outward, all, hingeOutward, hingeAll;
};

bool Holds(const physics::GeomSet& geoms, const physics::GeomPtr& geom)
{
    return geom && geoms.find(geom) != geoms.end();
}

void PivotLists::AddJoint(const JointEntity& joint, const physics::GeomSet& geoms, bool isMember)
{
    const bool inFirst = Holds(geoms, joint.m_geoms[0]);
    const bool inSecond = Holds(geoms, joint.m_geoms[1]);
    if (!inFirst && !inSecond)
        return;
    const bool isHinge = dynamic_cast<const HingeEntity*>(&joint) != nullptr;
    if (inFirst && inSecond)
    {
        const math::Vec2 middle = math::Lerp(joint.m_worldPos[0], joint.m_worldPos[1], 0.5f);
        all.Add(middle);
        if (isHinge)
            hingeAll.Add(middle);
        return;
    }
    // A joint of the group turns it about its far end, one that holds it about its near end.
    const bool first = inFirst != isMember;
    const math::Vec2& end = joint.m_worldPos[first ? 0 : 1];
    outward.Add(end);
    all.Add(end);
    if (isHinge)
    {
        hingeOutward.Add(end);
        hingeAll.Add(end);
    }
}

// Only a list of one names a pivot, so the order of the joints never matters.
std::optional<math::Vec2> PivotLists::Pivot() const
{
    for (const PivotList* list : {&outward, &all, &hingeOutward, &hingeAll})
        if (list->count == 1)
            return list->point;
    return std::nullopt;
}

} // namespace

void Group::CalculateEnergy(EnergyTotals& energy) const
{
    util::ProfileScope scope("Group::CalculateEnergy");
    for (const EntityPtr& entity : m_entities)
        entity->AddEnergy(energy);
    for (const physics::ParticlePtr& particle : m_particles)
        physics::AddBodyEnergy(energy, *particle, particle->m_pos, MassOf(*particle),
                               InertiaOf(*particle));
    energy.attraction += AttractionEnergy(*this);
}

bool Group::GlueGeoms(physics::BodyPtr& target)
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    const physics::BodyPtr& world = simulation.GetWorldBody();
    physics::GeomSet glued = target->GetGeoms();
    bool changed = false;
    for (const EntityPtr& entity : m_entities)
    {
        const FiniteGeomEntity* shape = AsFiniteGeom(entity);
        if (!shape)
            continue;
        const physics::GeomPtr& geom = shape->GetGeom();
        const physics::AbstractBodyPtr holder = geom->GetBody();
        physics::Body* body = dynamic_cast<physics::Body*>(holder.Get());
        if (!body)
        {
            glued.insert(geom);
            changed = true;
            continue;
        }
        if (body == target.Get())
            continue;
        for (const physics::GeomPtr& part : body->GetGeoms())
            glued.insert(part);
        if (body == world.Get())
        {
            LogWarning("Tried to glue world-geom to non-world-body");
            target = world;
        }
        else
            simulation.RemoveBody(physics::BodyPtr(body));
        // Moving onto the world body is a change too: the group's other shapes join it.
        changed = true;
    }
    if (!changed)
        return false;
    target->SetGeoms(glued);
    Scene::GetInstance()->RestoreJoints();
    return true;
}

bool Group::GlueToWorld()
{
    physics::BodyPtr world = physics::Simulation::GetInstance()->GetWorldBody();
    return GlueGeoms(world);
}

math::Vec2 Group::CalcCenterByWeight(bool forTracking) const
{
    WeightedSum sum;
    for (const EntityPtr& entity : m_entities)
    {
        if (const FiniteGeomEntity* shape = AsFiniteGeom(entity))
        {
            physics::Geom& geom = *shape->GetGeom();
            geom.CalcOwnMass();
            const math::real mass = MassOf(geom);
            if (math::IsFinite(geom.m_pos) && std::isfinite(mass))
                sum.Add(geom.m_pos, mass);
        }
        else if (!forTracking && dynamic_cast<const GeomEntity*>(entity.Get()))
            sum.Add(GetShell().GetMousePos(), kPlaneWeight);
    }
    for (const physics::ParticlePtr& particle : m_particles)
        sum.Add(particle->m_pos, MassOf(*particle));
    if (sum.HasMean())
        return sum.Mean();
    const math::BoundingBox2 box = CalcAABB();
    const math::Vec2 size = box.max - box.min;
    if (math::IsFinite(size) && size.SqrLength() > 0)
        return (box.min + box.max) * 0.5f;
    if (forTracking)
        return math::Vec2(math::REAL_INFINITY, math::REAL_INFINITY);
    return Scene::GetInstance()->GetCamera().GetPan();
}

std::optional<math::Vec2> Group::CalcHingeCenter() const
{
    if (m_entities.size() + m_particles.size() == 1 && TurnsAboutItself(*this))
        return CalcCenterByWeight(false);
    physics::GeomSet geoms;
    for (const EntityPtr& entity : m_entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(&*entity))
            geoms.insert(shape->GetGeom());
    PivotLists lists;
    for (const EntityPtr& entity : Scene::GetInstance()->m_entityList)
        if (const JointEntity* joint = dynamic_cast<const JointEntity*>(entity.Get()))
            lists.AddJoint(*joint, geoms, m_entities.find(entity) != m_entities.end());
    return lists.Pivot();
}

math::Vec2 Group::CalcRotationCenter() const
{
    if (const std::optional<math::Vec2> pivot = CalcHingeCenter())
        return *pivot;
    return CalcCenterByWeight(false);
}

void Group::Flip()
{
    const math::Vec2 center = CalcRotationCenter();
    Scene::GetInstance()->ScaleGroup(GroupPtr(this),
                                     math::Mat3(-1, 0, 2 * center.x, 0, 1, 0, 0, 0, 1));
}

} // namespace app
