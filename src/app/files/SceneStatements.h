#pragma once

#include "app/entities/Entity.h"
#include "app/files/StatementSink.h"
#include "physics/Forward.h"
#include "script/Objects.h"

#include <vector>

namespace app
{

struct ArchiveWriter;

// The statements of one container, the whole scene's (entity list, particle list) or a
// group's (entity set, particle set), visited in the container's order.
void SerializeEntityList(StatementSink& out, const std::vector<EntityPtr>& entities);
void SerializeParticleList(StatementSink& out, const std::vector<physics::ParticlePtr>& particles);
// ".vxn" as a text file, ".vxz" as an archive with the entities' textures; either replaces
// the old file only when written whole. Other endings throw.
void WriteSceneText(const util::String& text, const util::String& path,
                    const std::vector<EntityPtr>& entities);
// The archive's members in order: the text, the thumbnail when the window has room for one,
// the textures, the checksum list. Throws util::ZipException; the old file then stays.
void WriteSceneArchive(const util::String& text, const util::String& path,
                       const std::vector<EntityPtr>& entities);
// The image files of the geometry entities' textures, once each in ascending order of their
// paths; a texture that cannot be stored is logged and left out.
void SerializeTextureList(ArchiveWriter& writer, const std::vector<EntityPtr>& entities);

template <class Container> std::vector<EntityPtr> ToEntityVector(const Container& entities)
{
    std::vector<EntityPtr> list;
    list.reserve(entities.size());
    for (const EntityPtr& entity : entities)
        list.push_back(entity);
    return list;
}

// Renumbers the scene's depths, then appends the geometry statements before the joints and
// pens that refer to them.
inline void SerializeEntities(StatementSink& out, const std::vector<EntityPtr>& entities)
{
    SerializeEntityList(out, entities);
}
template <class Container> void SerializeEntities(StatementSink& out, const Container& entities)
{
    SerializeEntityList(out, ToEntityVector(entities));
}
template <class Container>
void SerializeEntities(const script::CodeBlockPtr& block, const Container& entities)
{
    StatementTrees trees(block);
    SerializeEntities(trees, entities);
}

// At most one "Scene.addWater" statement.
inline void SerializeWater(StatementSink& out, const std::vector<physics::ParticlePtr>& particles)
{
    SerializeParticleList(out, particles);
}
template <class Container> void SerializeWater(StatementSink& out, const Container& particles)
{
    std::vector<physics::ParticlePtr> list;
    list.reserve(particles.size());
    for (const physics::ParticlePtr& particle : particles)
        list.push_back(particle);
    SerializeParticleList(out, list);
}
template <class Container>
void SerializeWater(const script::CodeBlockPtr& block, const Container& particles)
{
    StatementTrees trees(block);
    SerializeWater(trees, particles);
}

// The entities name the textures an archive carries with the text.
inline void WriteSceneFile(const util::String& text, const util::String& path,
                           const std::vector<EntityPtr>& entities)
{
    WriteSceneText(text, path, entities);
}
template <class Container>
void WriteSceneFile(const util::String& text, const util::String& path, const Container& entities)
{
    WriteSceneText(text, path, ToEntityVector(entities));
}

} // namespace app
