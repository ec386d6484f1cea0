/*
 * Turns a left drag into a spring between two shapes. The press builds a spring entity that is not
 * yet in the scene, each update moves its free end and its rest length to the pointer, and the
 * release either adds it to the scene as one undo step or drops it. The handlers share the preview
 * pointer: while it is null, updates, releases and drawing do nothing.
 */
#include "app/tools/SpringTool.h"

#include "app/base/Shell.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/SpringEntity.h"
#include "app/scene/Grid.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Key.h"
#include "math/Mat2D.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"

namespace app
{

namespace
{

math::Vec2 ToLocal(const physics::GeomPtr& geom, const math::Vec2& worldPoint)
{
    return math::TransformPoint(geom->GetWorldTransformInv(), worldPoint);
}

} // namespace

SpringTool::SpringTool() : m_startLocal(0, 0) {}

SpringTool::~SpringTool() = default;

// The preview starts with both ends at the press, so its length is 0.
void SpringTool::OnDragStart(const input::DragEvent& event)
{
    if (!IsLeftDrag(event))
        return;
    Shell& shell = GetShell();
    const math::Vec2 p = WorldPoint(event.position);
    m_startGeom = Scene::GetInstance()->GetGeomAt(p, math::REAL_INFINITY);
    const math::Vec2 q = shell.GetGrid().SnapJoint(p, m_startGeom);
    // Kept in the shape's own frame, so that Connect finds the start again after the shape has
    // moved or turned.
    m_startLocal = ToLocal(m_startGeom, q);
    m_spring.Reset(new SpringEntity(shell.GetCentimeter()));
    const physics::GeomPtr world(physics::Simulation::GetInstance()->GetWorldGeom().Get());
    m_spring->m_geoms[0] = m_startGeom;
    // The free end begins on the world shape, whatever lies under the press; the next Update puts
    // it on the shape under the mouse.
    m_spring->m_geoms[1] = world;
    m_spring->m_worldPos[0] = m_spring->m_worldPos[1] = q;
    m_spring->m_localPos[0] = m_startLocal;
    m_spring->m_localPos[1] = ToLocal(world, q);
    m_spring->Reconnect();
    SetDrag(true);
    event.SetHandled(true);
}

void SpringTool::Connect(const physics::GeomPtr& endGeom, const math::Vec2& endPoint)
{
    const math::Vec2 start = math::TransformPoint(m_startGeom->GetWorldTransform(), m_startLocal);
    SpringEntity& spring = *m_spring;
    spring.m_geoms[0] = m_startGeom;
    spring.m_geoms[1] = endGeom;
    spring.m_worldPos[0] = start;
    spring.m_worldPos[1] = endPoint;
    spring.m_localPos[0] = m_startLocal;
    spring.m_localPos[1] = ToLocal(endGeom, endPoint);
    spring.Reconnect();
}

// The rest length follows the ends, as its default too, so that the new spring starts slack.
void SpringTool::Update(math::real)
{
    if (!m_spring)
        return;
    Shell& shell = GetShell();
    const physics::GeomPtr endGeom = Scene::GetInstance()->GetGeomUnderMouse();
    Connect(endGeom, shell.GetGrid().SnapJoint(shell.GetMousePos(), endGeom));
    const math::real length = (m_spring->m_worldPos[1] - m_spring->m_worldPos[0]).Length();
    m_spring->SetLength(length);
    m_spring->GetLengthAttrib()->SetDefaultValue(length);
}

void SpringTool::OnDragEnd(const input::DragEvent& event)
{
    if (event.key != input::Key::MOUSE_LEFT || !m_spring)
        return;
    Scene& scene = *Scene::GetInstance();
    const math::Vec2 p = WorldPoint(event.position);
    const physics::GeomPtr endGeom = scene.GetGeomAt(p, math::REAL_INFINITY);
    // Two ends on one shape make no spring, however far apart they are, and the event stays
    // unhandled.
    if (endGeom == m_startGeom)
    {
        Cancel();
        return;
    }
    // The ends are set again from the event's own position, which may differ from the mouse
    // position the last Update used.
    Connect(endGeom, GetShell().GetGrid().SnapJoint(p, endGeom));
    // Taken before AddEntity, or undo would return to a scene that already holds the spring.
    const SnapshotPtr before(new Snapshot);
    scene.AddEntity(m_spring);
    Undoer::GetInstance()->PushSnapshot(before, "UndoSpring");
    // The spring belongs to the scene now. Without this reset a later Cancel, such as the one at a
    // tool switch, would take it out of the simulation.
    m_spring = util::SharedPtr<SpringEntity>();
    SetDrag(false);
    event.SetHandled(true);
}

void SpringTool::Draw(const DrawInfo&)
{
    if (m_spring)
        m_spring->Draw(EntityDrawInfo());
}

void SpringTool::Cancel()
{
    Tool::Cancel();
    if (!m_spring)
        return;
    m_spring->RemoveFromSimulation();
    m_spring = util::SharedPtr<SpringEntity>();
}

} // namespace app
