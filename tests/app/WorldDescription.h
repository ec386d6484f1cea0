/*
 * Builds a multi-line text of the running scene and simulation, so that two moments can be
 * compared as plain strings. DescribeWorld constructs a WorldDescription, whose constructor gives
 * each listed entity and its shape a short name; Text then walks the live singletons and uses
 * those names wherever one object refers to another. Collections whose order carries no meaning
 * here are sorted before printing, while entities, particles and trail points keep their stored
 * order. AddJoint stands apart from this: it puts a ready-connected joint into the scene.
 */
#pragma once

#include "app/entities/GeomEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/HookEntity.h"
#include "app/entities/JointEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "math/Matrix3.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/WorldGeom.h"
#include "physics/constraint/Hinge.h"
#include "physics/water/Particle.h"
#include "script/Expressions.h"
#include "script/ReflectedSerializer.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace apptest
{

// A joint added to the scene with its ends given in world points, fastened to the two shapes.
template <class Joint>
util::SharedPtr<Joint> AddJoint(Joint* made, const physics::GeomPtr& geom0,
                                const physics::GeomPtr& geom1, math::Vec2 world0, math::Vec2 world1)
{
    // Takes over the raw pointer at once, so the caller passes a freshly made joint and keeps only
    // the returned pointer.
    const util::SharedPtr<Joint> joint(made);
    const physics::GeomPtr geoms[2] = {geom0, geom1};
    const math::Vec2 worlds[2] = {world0, world1};
    for (int end = 0; end < 2; ++end)
    {
        // Both shapes must be non-null and already in their final place, because the local point
        // is worked out from the transform they have now. For a shape merely shifted by (3, 0),
        // the world point (5, 1) is stored as local (2, 1).
        joint->m_geoms[end] = geoms[end];
        joint->m_worldPos[end] = worlds[end];
        joint->m_localPos[end] =
            math::TransformPoint(geoms[end]->GetWorldTransformInv(), worlds[end]);
    }
    // The ends are complete before the scene receives the joint, and Reconnect runs last, so
    // neither step meets a half-filled joint.
    app::Scene::GetInstance()->AddEntity(joint);
    joint->Reconnect();
    return joint;
}

// How a description names the entities: by ID and object, where the same objects must come
// back (an undo), or by their place in the drawing order, where new ones stand in for them (a
// reload). By place, what a scene file does not carry (trails, the simulated time) and the
// numbers a run hands out are left out, and the links are told by place instead.
enum class EntityNames
{
    BY_IDENTITY,
    BY_PLACE,
};

// Everything that must come back, as text: the entities in order with their attribute records,
// bodies by membership, joint and hook ends, trails and chain places; the water, the role and
// named groups' entities, the filter, the time, the view and "my".
class WorldDescription
{
public:
    explicit WorldDescription(EntityNames names)
        : m_names(names), m_scene(*app::Scene::GetInstance()),
          m_sim(*physics::Simulation::GetInstance())
    {
        // No entity in the list is asked for the world's geom, so it gets its name by hand;
        // without this, ends and hooks fastened to the world would read "stray".
        m_geomNames[m_sim.GetWorldGeom().Get()] = "world";
        for (size_t i = 0; i < m_scene.m_entityList.size(); ++i)
        {
            const app::Entity* entity = m_scene.m_entityList[i].Get();
            // The third entity in the list is "e2" by place; one with ID 17 is "#17" by identity.
            // Its shape takes the same name below, so a link printed elsewhere leads straight back
            // to the entity's own line.
            m_entityNames[entity] = ByIdentity() ? "#" + std::to_string(entity->GetEntityID())
                                                 : "e" + std::to_string(i);
            if (const auto* shape = dynamic_cast<const app::GeomEntity*>(entity))
                m_geomNames[shape->GetGeom().Get()] = m_entityNames[entity];
        }
    }

    util::String Text() const
    {
        std::ostringstream out;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
        {
            out << NameOf(entity.Get()) << " " << typeid(*entity).name();
            // The address tells a restored object from a new one that was merely given the same
            // ID.
            if (ByIdentity())
                out << " at " << entity.Get();
            out << (entity->IsAlive() ? " alive\n" : " dead\n");
            script::ReflectedSerializer record;
            entity->Serialize(record);
            out << RecordText(record) << "\n";
            DescribeLinks(out, *entity);
        }
        // Particles have no names and are not sorted, so the same water held in another order
        // gives a different text. Numbers streamed directly carry the stream's default six
        // significant digits: 0.1234567 prints as 0.123457, and smaller differences go unseen.
        for (const physics::ParticlePtr& particle : m_sim.GetParticles())
        {
            Put(out << "particle ", particle->m_pos);
            Put(out << " ", particle->m_vel);
            out << "\n";
        }
        PutNames(out, "selected", &m_scene.m_selection->m_entities);
        // The tracked and gravity groups may be absent. A null group prints just its label,
        // exactly as an empty one does, so the text does not tell the two apart.
        const app::GroupPtr& tracked = m_scene.GetCamera().GetTrackedGroup();
        PutNames(out, "tracked", tracked ? &tracked->m_entities : nullptr);
        const app::GroupPtr& gravity = m_scene.GetGravityGroup();
        PutNames(out, "gravity", gravity ? &gravity->m_entities : nullptr);
        std::vector<util::String> groups;
        for (const app::GroupPtr& group : m_scene.m_groups)
        {
            std::ostringstream line;
            PutNames(line, group->m_name.c_str(), &group->m_entities);
            groups.push_back((group->m_isUserGroup ? "user group " : "group ") + line.str());
        }
        // Whole lines are sorted, prefix included, so the order in which the scene holds its
        // groups has no effect, and groups with identical lines are all kept.
        std::sort(groups.begin(), groups.end());
        for (const util::String& group : groups)
            out << group;
        out << "filter " << m_scene.m_filter.mask << " " << m_scene.m_filter.rest << "\n";
        if (ByIdentity())
            out << "time " << m_sim.m_time << "\n";
        Put(out << "pan ", m_scene.GetCamera().GetPan());
        out << " zoom " << m_scene.GetCamera().GetZoom() << "\n";
        std::vector<util::String> mine;
        for (const script::VariablePtr& variable : m_scene.m_userObject->GetVariables())
            mine.push_back("my." + variable->GetName() + " = " +
                           variable->GetValue()->ToExpression()->ToCode() + "\n");
        // Sorting makes the text independent of the order in which the variables were defined.
        std::sort(mine.begin(), mine.end());
        for (const util::String& line : mine)
            out << line;
        return out.str();
    }

    // Returns nothing, so a label must be streamed inside the argument and whatever follows needs
    // a statement of its own: Put(out << "pan ", v) with v = (1, 2) writes "pan (1, 2)".
    static void Put(std::ostream& out, math::Vec2 v) { out << "(" << v.x << ", " << v.y << ")"; }

private:
    bool ByIdentity() const { return m_names == EntityNames::BY_IDENTITY; }

    util::String NameOf(const app::Entity* entity) const
    {
        // A group or the selection may hold an entity that was not in the scene's list when the
        // names were made. By identity it still gets its ID; by place it has no position, so all
        // such entities read "stray". The pointer must not be null, as the fallback reads through
        // it.
        const auto found = m_entityNames.find(entity);
        if (found != m_entityNames.end())
            return found->second;
        return ByIdentity() ? "#" + std::to_string(entity->GetEntityID()) : util::String("stray");
    }
    util::String NameOf(const physics::AbstractGeom* geom) const
    {
        // "none" means no shape at all, while "stray" means a shape that belongs to no listed
        // entity.
        if (!geom)
            return "none";
        const auto found = m_geomNames.find(geom);
        return found == m_geomNames.end() ? util::String("stray") : found->second;
    }

    // By place the numbers the run handed out are left out: the links below tell them.
    util::String RecordText(const script::ReflectedSerializer& record) const
    {
        if (ByIdentity())
            return record.ToCodeBlock()->ToCode();
        script::ReflectedSerializer kept;
        // Keys are matched without regard to case. Only plain values are filtered; expressions are
        // copied whole below, so one bound to an attribute still counts in the comparison.
        for (const auto& entry : record.GetValues())
            if (!util::EqualsNoCase(entry.first, "entityID") &&
                !util::EqualsNoCase(entry.first, "geomID") &&
                !util::EqualsNoCase(entry.first, "body") &&
                !util::EqualsNoCase(entry.first, "chain"))
                kept.SetObject(entry.first, entry.second);
        for (const auto& entry : record.GetExpressions())
            kept.SetExpression(entry.first, entry.second);
        return kept.ToCodeBlock()->ToCode();
    }

    void PutNames(std::ostream& out, const char* name, const app::EntitySet* entities) const
    {
        std::vector<util::String> names;
        if (entities)
            for (const app::EntityPtr& entity : *entities)
                names.push_back(NameOf(entity.Get()));
        // The order is by text, so "e10" comes before "e2"; that does not matter as long as both
        // descriptions sort the same way.
        std::sort(names.begin(), names.end());
        out << name << ":";
        for (const util::String& member : names)
            out << " " << member;
        out << "\n";
    }

    void DescribeLinks(std::ostream& out, const app::Entity& entity) const
    {
        // The casts are tested one after another, not as alternatives, so an entity matching
        // several types gets every matching block. The hook, trail and chain parts leave their
        // last line open, and the newline at the end closes it; an entity without links gives an
        // empty line.
        if (const auto* shape = dynamic_cast<const app::GeomEntity*>(&entity))
        {
            const physics::BodyPtr body = shape->GetBody();
            std::vector<util::String> members;
            // A body is told by its members rather than by a number. If e0 and e3 share one, both
            // entities print "body: e0 e3", and splitting them changes both lines.
            for (const physics::GeomPtr& geom : body->GetGeoms())
                members.push_back(NameOf(geom.Get()));
            std::sort(members.begin(), members.end());
            out << "  body" << (body == m_sim.GetWorldBody() ? " (world)" : "") << ":";
            for (const util::String& member : members)
                out << " " << member;
            out << (m_sim.HasSolidBody(body) ? " simulated\n" : " outside\n");
        }
        if (const auto* joint = dynamic_cast<const app::JointEntity*>(&entity))
            for (int end = 0; end < 2; ++end)
            {
                out << "  end " << end << " " << NameOf(joint->m_geoms[end].Get());
                // Both points are printed as stored, not derived from each other, so a change in
                // either one shows up.
                Put(out << " ", joint->m_localPos[end]);
                Put(out << " ", joint->m_worldPos[end]);
                out << "\n";
            }
        if (const auto* hinge = dynamic_cast<const app::HingeEntity*>(&entity))
            out << "  hinge simulated: " << m_sim.HasConstraint(hinge->m_hinge) << "\n";
        if (const auto* hook = dynamic_cast<const app::HookEntity*>(&entity))
            Put(out << "  hook " << NameOf(hook->GetGeom().Get()) << " ", hook->GetLocalPos());
        if (const auto* tracer = dynamic_cast<const app::TracerEntity*>(&entity);
            tracer && ByIdentity())
            for (const app::TracerEntity::TrailPoint& point : tracer->m_trail)
            {
                Put(out << "\n  trail " << point.time << " ", point.position);
                Put(out << " ", point.normal);
            }
        if (entity.m_chain)
        {
            // IndexOf is given a shared pointer to a non-const entity, hence the cast. The entity
            // already has owners, so this depends on SharedPtr keeping its count in the object;
            // with a separate count, the end of this scope would delete the entity.
            const app::EntityPtr self(const_cast<app::Entity*>(&entity));
            out << "\n  chain ";
            if (ByIdentity())
                out << entity.m_chain->GetNumber();
            else
            {
                // A chain by its members, whose places the file keeps.
                const app::EntityList links = entity.m_chain->GetEntities();
                // Every link prints the chain's first member, so links with the same "of e4"
                // belong together.
                out << "of " << (links.empty() ? util::String("none") : NameOf(links[0].Get()));
            }
            out << " place " << entity.m_chain->IndexOf(self);
        }
        out << "\n";
    }

    EntityNames m_names;
    const app::Scene& m_scene;
    const physics::Simulation& m_sim;
    // Both tables are snapshots keyed by raw pointers that own nothing. The scene must not change
    // between construction and Text, or names would be missing or belong to objects already gone.
    std::map<const app::Entity*, util::String> m_entityNames;
    std::map<const physics::AbstractGeom*, util::String> m_geomNames;
};

inline util::String DescribeWorld(EntityNames names)
{
    // The description lives for this one expression only, so its names are always fresh. Compare
    // only texts made with the same naming mode.
    return WorldDescription(names).Text();
}

} // namespace apptest
