#pragma once

#include "app/Entity.h"
#include "util/Singleton.h"

namespace app
{

// "Scene": the one scene. Until it keeps its entities in drawing order, it holds them as a
// set and has them join and leave the simulation; clearing it empties the simulation and
// makes the application object that a clear reaches.
class Scene : public script::Reflected, public util::Singleton<Scene>
{
public:
    // Starts cleared.
    Scene();
    ~Scene() override;

    void Clear();

    // Puts the entity into the simulation; nothing for null or an entity already here.
    void AddEntity(EntityPtr entity);
    // Takes the entity out of the simulation; nothing for one that is not here. Groups keep
    // it until they are trimmed.
    void RemoveEntity(EntityPtr entity);
    // False for null.
    bool HasEntity(EntityPtr entity) const;

    EntitySet m_entitySet;
};

} // namespace app
