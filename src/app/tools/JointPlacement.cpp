/*
 * Places a joint on a clicked shape for tools that differ only in the maker and undo key they
 * pass.
 */
#include "app/tools/JointPlacement.h"

#include "app/base/Shell.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/JointEntity.h"
#include "app/scene/Grid.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolEdit.h"

namespace app
{

bool PlaceJoint(const math::Vec2& point, const std::function<JointEntityPtr(math::real)>& make,
                const util::String& key)
{
    Scene& scene = *Scene::GetInstance();
    Shell& shell = GetShell();
    const EntityPtr entity = scene.GetEntityAt(point, true);
    const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get());
    // The cast gives null both for an empty spot and for a topmost entity that is no shape.
    if (!shape)
        return false;
    const math::Vec2 q = shell.GetGrid().SnapJoint(point, shape->GetGeom());
    // Precedes the joint's creation, so a failing maker is covered too.
    ToolEdit edit;
    const JointEntityPtr joint = make(shell.GetCentimeter());
    joint->AttachToGeoms(q, q);
    scene.AddEntity(joint);
    edit.Record(key);
    return true;
}

} // namespace app
