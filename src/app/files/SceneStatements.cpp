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

namespace app
{

namespace
{

template <class T> bool Is(const EntityPtr& entity)
{
    return dynamic_cast<const T*>(entity.Get()) != nullptr;
}

// Empty for an entity that is no geometry entity.
util::String GetGeomCreator(const EntityPtr& entity)
{
    if (Is<PlaneEntity>(entity))
        return "addPlane";
    if (Is<CircleEntity>(entity))
        return "addCircle";
    if (Is<PolyEntity>(entity))
        return "addPolygon";
    if (Is<BoxEntity>(entity))
        return "addBox";
    return util::String();
}

// Empty for an entity that is neither a joint nor a pen.
util::String GetJointCreator(const EntityPtr& entity)
{
    if (Is<FixJointEntity>(entity))
        return "addFixjoint";
    if (Is<HingeEntity>(entity))
        return "addHinge";
    if (Is<SpringEntity>(entity))
        return "addSpring";
    if (Is<TracerEntity>(entity))
        return "addPen";
    if (Is<LaserPenEntity>(entity))
        return "addLaserPen";
    return util::String();
}

// The shapes the text itself makes, and the world's.
physics::GeomSet CollectWrittenGeoms(const std::vector<EntityPtr>& entities)
{
    physics::GeomSet written;
    for (const EntityPtr& entity : entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            if (shape->GetGeom())
                written.insert(shape->GetGeom());
    written.insert(physics::GeomPtr(physics::Simulation::GetInstance()->GetWorldGeom()));
    return written;
}

} // namespace

void SerializeEntityList(const script::CodeBlockPtr& block, const std::vector<EntityPtr>& entities)
{
    Scene::GetInstance()->NormalizeZDepths();
    const physics::GeomSet written = CollectWrittenGeoms(entities);
    for (const EntityPtr& entity : entities)
    {
        const util::String creator = GetGeomCreator(entity);
        if (!creator.empty())
            Serializer::SerializeEntity(block, creator, entity, written);
    }
    for (const EntityPtr& entity : entities)
    {
        const util::String creator = GetJointCreator(entity);
        if (!creator.empty())
            Serializer::SerializeEntity(block, creator, entity, written);
        else if (!Is<GeomEntity>(entity))
            logging::Log(logging::LOG_ERROR, "Bad Entity");
    }
}

void SerializeParticleList(const script::CodeBlockPtr& block,
                           const std::vector<physics::ParticlePtr>& particles)
{
    if (particles.empty())
        return;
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
    block->AddStatement(water.ToFunctionCall("Scene.addWater"));
}

void WriteSceneText(const util::String& text, const util::String& path,
                    const std::vector<EntityPtr>& entities)
{
    // A fresh checkout has neither the scene nor the Vexolet directory, and the exit save,
    // the autosave and the dialogs write into them.
    util::FileSystem& files = *util::FileSystem::GetInstance();
    for (const util::String& dir : {files.GetVexoletDir(), files.GetSceneDir()})
        if (util::StartsWith(path, dir))
        {
            files.CreateDirectories(dir);
            break;
        }
    if (util::EndsWithNoCase(path, ".vxn"))
        util::FileSystem::GetInstance()->WriteTextFile(path, text);
    else if (util::EndsWithNoCase(path, ".vxz"))
        WriteSceneArchive(text, path, entities);
    else
        throw std::runtime_error("Unknown file ending on scene file.");
}

} // namespace app
