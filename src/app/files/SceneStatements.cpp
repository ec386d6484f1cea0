/*
 * Turns entities into creator calls and water into a single call, and writes finished scene text
 * to disk. The entity list is walked twice, geometry first and joints and pens second, with the
 * creator's name chosen by the entity's class. The shapes that the text will contain are collected
 * before either pass, because the Serializer needs the whole set to decide whether an attachment
 * can be written as an ID. For files, the ending of the path decides between plain text and an
 * archive.
 */
#include "app/files/SceneStatements.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"
#include "physics/water/Particle.h"
#include "script/Expressions.h"
#include "script/ReflectedSerializer.h"
#include "util/FileSystem.h"
#include "util/String.h"

#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace app
{

namespace
{

template <class T> bool Is(const Entity& entity)
{
    return dynamic_cast<const T*>(&entity) != nullptr;
}

// What the text makes of one class of entity: the creator of its geometry pass or of its
// joint and pen pass, empty for none.
struct EntityKind
{
    util::String geomCreator;
    util::String jointCreator;
    bool isGeom = false;
};

// The first cast that fits wins within each chain, so a class derived from another one listed
// would have to be tested before its base.
EntityKind FindKind(const Entity& entity)
{
    EntityKind kind;
    kind.isGeom = Is<GeomEntity>(entity);
    if (Is<PlaneEntity>(entity))
        kind.geomCreator = "addPlane";
    else if (Is<CircleEntity>(entity))
        kind.geomCreator = "addCircle";
    else if (Is<PolyEntity>(entity))
        kind.geomCreator = "addPolygon";
    else if (Is<BoxEntity>(entity))
        kind.geomCreator = "addBox";
    if (Is<FixJointEntity>(entity))
        kind.jointCreator = "addFixjoint";
    else if (Is<HingeEntity>(entity))
        kind.jointCreator = "addHinge";
    else if (Is<SpringEntity>(entity))
        kind.jointCreator = "addSpring";
    else if (Is<TracerEntity>(entity))
        kind.jointCreator = "addPen";
    else if (Is<LaserPenEntity>(entity))
        kind.jointCreator = "addLaserPen";
    return kind;
}

// The kinds by class, each found by its casts once: a scene holds a few classes many times
// over.
class KindTable
{
public:
    const EntityKind& Of(const Entity& entity)
    {
        // typeid on the reference gives the entity's actual class, so two entities share an entry
        // only when their classes are exactly the same.
        const std::type_info& type = typeid(entity);
        for (const auto& [known, kind] : m_kinds)
            if (*known == type)
                return kind;
        // Adding an entry may move the vector's storage, so a reference returned earlier holds
        // only until a new class is met. The callers use theirs before asking again.
        m_kinds.emplace_back(&type, FindKind(entity));
        return m_kinds.back().second;
    }

private:
    std::vector<std::pair<const std::type_info*, EntityKind>> m_kinds;
};

// The shapes the text itself makes, and the world's.
physics::GeomSet CollectWrittenGeoms(const std::vector<EntityPtr>& entities, KindTable& kinds)
{
    // An end attached to a shape outside this set is written with a world position and the ID -1.
    physics::GeomSet written;
    for (const EntityPtr& entity : entities)
        if (kinds.Of(*entity).isGeom)
            if (const physics::GeomPtr& geom = static_cast<const GeomEntity&>(*entity).GetGeom())
                written.insert(geom);
    // The world's shape belongs to no entity in the list, so the loop cannot find it; without this
    // line, ends attached to it would be written as unattached.
    written.insert(physics::GeomPtr(physics::Simulation::GetInstance()->GetWorldGeom()));
    return written;
}

} // namespace

void SerializeEntityList(StatementSink& out, const std::vector<EntityPtr>& entities)
{
    Scene::GetInstance()->NormalizeZDepths();
    KindTable kinds;
    const physics::GeomSet written = CollectWrittenGeoms(entities, kinds);
    for (const EntityPtr& entity : entities)
    {
        const util::String& creator = kinds.Of(*entity).geomCreator;
        if (!creator.empty())
            Serializer::SerializeEntity(out, creator, entity, written);
    }
    for (const EntityPtr& entity : entities)
    {
        // Geometry was dealt with in the first pass and falls through here; an entity that is
        // neither geometry nor a known joint or pen is logged and left out while the rest is still
        // written.
        const EntityKind& kind = kinds.Of(*entity);
        if (!kind.jointCreator.empty())
            Serializer::SerializeEntity(out, kind.jointCreator, entity, written);
        else if (!kind.isGeom)
            logging::Log(logging::LOG_ERROR, "Bad Entity");
    }
}

void SerializeParticleList(StatementSink& out, const std::vector<physics::ParticlePtr>& particles)
{
    if (particles.empty())
        return;
    // The two lists run in parallel: entry i of both belongs to the same particle, so they must be
    // filled together.
    math::Vec2List positions;
    math::Vec2List velocities;
    positions.reserve(particles.size());
    velocities.reserve(particles.size());
    for (const physics::ParticlePtr& particle : particles)
    {
        positions.push_back(particle->m_pos);
        velocities.push_back(particle->m_vel);
    }
    script::ReflectedSerializer water;
    water.SetObject("vecs", script::ToObject(positions));
    water.SetObject("vels", script::ToObject(velocities));
    out.AddCall("Scene.addWater", water);
}

void WriteSceneText(const util::String& text, const util::String& path,
                    const std::vector<EntityPtr>& entities)
{
    // A fresh checkout has neither the scene nor the Vexolet directory, and the exit save,
    // the autosave and the dialogs write into them.
    util::FileSystem& files = *util::FileSystem::GetInstance();
    // A path that starts with neither directory creates nothing; its directory has to exist
    // already.
    for (const util::String& dir : {files.GetVexoletDir(), files.GetSceneDir()})
        if (util::StartsWith(path, dir))
        {
            files.CreateDirectories(dir);
            break;
        }
    // The comparison ignores case, so "A.VXN" is written as text too.
    if (util::EndsWithNoCase(path, ".vxn"))
        util::FileSystem::GetInstance()->WriteTextFile(path, text);
    else if (util::EndsWithNoCase(path, ".vxz"))
        WriteSceneArchive(text, path, entities);
    else
        throw std::runtime_error("Unknown file ending on scene file.");
}

} // namespace app
