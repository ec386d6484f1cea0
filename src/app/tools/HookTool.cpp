/*
 * Holds the part of a hook click that needs no knowledge of the hook's type: the caller supplies
 * the type test and the maker as functions. PlaceHook first makes its refusals, then opens the
 * edit, attaches the hook, turns it and records the step.
 */
#include "app/tools/HookTool.h"

#include "app/base/Shell.h"
#include "app/entities/HookEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Grid.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolEdit.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"

#include <cmath>

namespace app
{

namespace
{

// The world angle of the surface's outward normal at the point; 0 where it has none.
math::real NormalAngle(const physics::Geom& geom, const math::Vec2& point)
{
    const math::Vec2 n = geom.Normal(point);
    // A normal of (0, 1) gives a quarter turn, pi / 2.
    return n.x == 0 && n.y == 0 ? 0 : std::atan2(n.y, n.x);
}

} // namespace

bool PlaceHook(const math::Vec2& point, bool allowWorld,
               const std::function<bool(const Entity&)>& isSameKind,
               const std::function<HookEntityPtr(math::real)>& make, const util::String& undoName)
{
    Scene& scene = *Scene::GetInstance();
    Shell& shell = GetShell();
    const physics::GeomPtr geom = scene.GetGeomAt(point, math::REAL_INFINITY);
    // Over the background the lookup yields the world's own geometry, so comparing pointers tells
    // it from a shape.
    const bool onWorld = geom.Get() == physics::Simulation::GetInstance()->GetWorldGeom().Get();
    if (onWorld && !allowWorld)
        return false;
    const EntityPtr top = scene.GetEntityAt(point, true);
    if (top && isSameKind(*top))
        return false;
    const math::Vec2 q = shell.GetGrid().SnapJoint(point, geom);
    // Opened only after the last refusal, and before the hook is made, so that a failure from here
    // on can be taken back.
    ToolEdit edit;
    const HookEntityPtr hook = make(shell.GetCentimeter());
    hook->AttachAt(q);
    // Must follow AttachAt, because the normal is read from the geometry the hook is now attached
    // to.
    hook->SetWorldAngle(NormalAngle(*hook->GetGeom(), q));
    scene.AddEntity(hook);
    edit.Record(undoName);
    return true;
}

template class HookTool<TracerEntity>;

void ReportHookFailure(const std::exception* failure, const util::String& where)
{
    if (failure)
    {
        util::ReportException(*failure, where);
        logging::Log(logging::LOG_ERROR, util::String("HookTool failed: ") + failure->what());
        return;
    }
    util::ReportUnknownException(where);
    logging::Log(logging::LOG_ERROR, "HookTool failed.");
}

} // namespace app
