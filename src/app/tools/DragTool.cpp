#include "app/tools/DragTool.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/DrawLine.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Key.h"
#include "math/Math.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/InfGeom.h"
#include "physics/constraint/Hinge.h"

namespace app
{

namespace
{

// The anchor to the point, at rest.
void Place(physics::Body& anchor, const math::Vec2& point)
{
    if (anchor.m_pos.x == point.x && anchor.m_pos.y == point.y)
        return;
    anchor.m_pos = point;
    anchor.UpdateTransform();
}

// The world's own body and geometry must take the first numbers, so the simulation is made
// before the anchor.
physics::Body* MakeAnchor()
{
    physics::Simulation::GetInstance();
    return new physics::Body;
}

} // namespace

// The anchor touches nothing, and its infinite area makes it immovable.
DragTool::DragTool() : m_moved(false), m_mouseBody(MakeAnchor()), m_mouseGeom(new physics::InfGeom)
{
    m_mouseGeom->SetCollideSet(0);
    m_mouseGeom->SetCollideWater(false);
}

DragTool::~DragTool() = default;

// The background, shapes fixed to the world and bodies of infinite mass stay where they are;
// a Ctrl drag is left to the others.
void DragTool::OnDragStart(const input::DragEvent& event)
{
    if (!IsLeftDrag(event) || event.ctrl)
        return;
    const math::Vec2 p = WorldPoint(event.position);
    const physics::GeomPtr g = Scene::GetInstance()->GetGeomAt(p, math::Infinity());
    const physics::AbstractBodyPtr body = g->GetBody();
    if (!body || !body->IsMovable())
        return;
    if (GetSettings().IsDragUndoOn())
        m_snapshot = util::SharedPtr<Snapshot>(new Snapshot);
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    m_mouseBody->SetGeom(m_mouseGeom);
    simulation.AddBody(m_mouseBody);
    Place(*m_mouseBody, p);
    m_hinge = util::SharedPtr<physics::Hinge>(new physics::Hinge(m_mouseGeom, g, p));
    const math::real strength = GetSettings().GetDragToolStrength();
    m_hinge->m_positionCorrectionFactor = strength;
    m_hinge->m_warmStartFactor = strength;
    m_hinge->m_allowCable = false;
    simulation.AddConstraint(m_hinge);
    m_moved = false;
    SetDrag(true);
    event.SetHandled(true);
}

void DragTool::OnDrag(const input::DragEvent& event)
{
    if (event.key != input::Key::MOUSE_LEFT || !IsDragging())
        return;
    m_moved = true;
    event.SetHandled(true);
}

void DragTool::OnDragEnd(const input::DragEvent& event)
{
    if (event.key != input::Key::MOUSE_LEFT || !IsDragging())
        return;
    Cancel();
    event.SetHandled(true);
}

// The pin pulls the body after the anchor in the following steps.
void DragTool::Update(math::real)
{
    if (m_hinge)
        Place(*m_mouseBody, GetShell().GetMousePos());
}

void DragTool::Draw(const DrawInfo&)
{
    if (!m_hinge)
        return;
    math::Vec2List line;
    line.push_back(m_hinge->GetWorldAnchor(0));
    line.push_back(m_hinge->GetWorldAnchor(1));
    DrawOpenLine(line);
}

void DragTool::Cancel()
{
    Tool::Cancel();
    if (m_hinge)
    {
        physics::Simulation& simulation = *physics::Simulation::GetInstance();
        simulation.RemoveConstraint(m_hinge);
        simulation.RemoveBody(m_mouseBody);
        m_hinge = util::SharedPtr<physics::Hinge>();
        if (m_moved && m_snapshot && GetSettings().IsDragUndoOn())
            Undoer::GetInstance()->PushSnapshot(m_snapshot, "UndoDrag");
    }
    m_snapshot = util::SharedPtr<Snapshot>();
}

} // namespace app
