#pragma once

#include "app/Entity.h"
#include "util/Singleton.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// "Scene": the one scene. Until it keeps its entities in drawing order, it holds them as a
// set, has them join and leave the simulation, and keeps the selection group; clearing it
// empties the simulation and makes the application object that a clear reaches.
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
    // The selection group changed; its subscribers hear of it once, at the next update.
    void MarkSelectionChanged() { m_selectionChanged = true; }

    EntitySet m_entitySet;
    // "selected": made once and never replaced.
    GroupPtr m_selection;
    bool m_selectionChanged;
};

} // namespace app
