/*
 * Turns a drag into a circle entity centred on the drag's start. Each drag step builds a fresh
 * preview in m_circle from the snapped pointer position, and the release hands that same entity to
 * the scene as one undo step if its area is large enough. Release and Cancel both empty m_circle,
 * so a new drag does not inherit the old preview or its colour.
 */
#include "app/tools/CircleTool.h"

#include "app/base/Defaults.h"
#include "app/base/Shell.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/scene/Grid.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Circle.h"

#include <cmath>

namespace app
{

CircleTool::CircleTool() : m_center(0, 0) {}

CircleTool::~CircleTool() = default;

void CircleTool::OnDragStart(const input::DragEvent& event)
{
    StartShapeDrag(*this, event, m_center);
}

// A handover from another tool brings no start: the flag says whether the drag is ours.
void CircleTool::OnDrag(const input::DragEvent& event)
{
    if (!IsDragging())
        return;
    try
    {
        UpdatePreview(GetShell().GetGrid().Snap(WorldPoint(event.position)));
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR,
                     util::String("Exception caught when creating circle: ") + e.what());
    }
}

// A radius snapped to 0 keeps the preview as it was; a new one keeps the drag's colour.
void CircleTool::UpdatePreview(const math::Vec2& point)
{
    const math::Vec2 offset = point - m_center;
    const math::real radius = SnapToPixel(offset.Length());
    // Written as a negation so that a NaN radius is turned away along with 0.
    if (!(radius > 0))
        return;
    const util::SharedPtr<CircleEntity> old = m_circle;
    // The old preview stays alive in old for its colour; if the building below throws, m_circle is
    // left empty.
    m_circle = util::SharedPtr<CircleEntity>();
    const util::SharedPtr<physics::Circle> circle(new physics::Circle(radius, m_center));
    // The circle is turned so that its own axis points at the pointer: an offset of (3, 4) gives a
    // length of 5 before snapping and an angle of about 0.93 radians.
    circle->SetAngle(std::atan2(offset.y, offset.x));
    m_circle.Reset(new CircleEntity(circle));
    if (old)
    {
        math::Vec4 color = old->GetColor();
        m_circle->SetColor(color);
    }
}

void CircleTool::OnDragEnd(const input::DragEvent& event)
{
    if (!IsLeftDrag(event) || !IsDragging())
        return;
    if (m_circle && m_circle->GetGeom()->Area() > GetMinArea())
    {
        // Taken before the circle touches the world body or the scene, so that the undo step leads
        // back to a state without it.
        const SnapshotPtr before(new Snapshot);
        if (Defaults::GetInstance()->GetGlueToWorld())
            physics::Simulation::GetInstance()->GetWorldBody()->AddGeom(m_circle->GetGeom());
        Scene::GetInstance()->AddEntity(m_circle);
        Undoer::GetInstance()->PushSnapshot(before, "UndoCircle");
    }
    SetDrag(false);
    m_circle = util::SharedPtr<CircleEntity>();
}

void CircleTool::Draw(const DrawInfo&)
{
    if (m_circle)
        m_circle->Draw(EntityDrawInfo());
}

void CircleTool::Cancel()
{
    Tool::Cancel();
    m_circle = util::SharedPtr<CircleEntity>();
}

} // namespace app
