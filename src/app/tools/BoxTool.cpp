/*
 * Turns a left drag into an axis-aligned box, or into a selection of what the rectangle encloses.
 * The start corner is kept from the press, and both the live outline and the release get the
 * opposite corner from CalcEndCorner, so the same rules shape what is shown and what is made. At
 * the release Finish drops rectangles that are too small, then tries the selection, and only then
 * makes a box as one undo step.
 */
#include "app/tools/BoxTool.h"

#include "app/base/Defaults.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/DrawLine.h"
#include "app/scene/Grid.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolEdit.h"
#include "app/tools/ToolInput.h"
#include "input/Events.h"
#include "logging/Log.h"
#include "math/Math.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Polygon.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"

#include <cmath>

namespace app
{

BoxTool::BoxTool() : m_start(0, 0) {}

BoxTool::~BoxTool() = default;

void BoxTool::OnDragStart(const input::DragEvent& event)
{
    StartShapeDrag(*this, event, m_start);
}

math::Vec2 BoxTool::CalcEndCorner(const math::Vec2& point) const
{
    return CalcEndCorner(point, IsShiftDown());
}

math::Vec2 BoxTool::CalcEndCorner(const math::Vec2& point, bool shift) const
{
    math::Vec2 d = point - m_start;
    // The sides are rounded, not the corner, so the box gets simple measures wherever it starts.
    d = math::Vec2(SnapToPixel(d.x), SnapToPixel(d.y));
    if (shift)
    {
        // The longer side sets both, and each keeps its own direction: a drag of (3, -2) becomes
        // (3, -3).
        const math::real side = std::fabs(d.x) < std::fabs(d.y) ? std::fabs(d.y) : std::fabs(d.x);
        d = math::Vec2(side * math::real(math::Sign(d.x)), side * math::real(math::Sign(d.y)));
    }
    // The grid comes last and has the final word, so it may change the sides rounded above.
    return GetShell().GetGrid().Snap(m_start + d);
}

void BoxTool::Draw(const DrawInfo& info)
{
    if (!IsDragging())
        return;
    const math::Vec2 end = CalcEndCorner(GetShell().GetMousePos());
    math::Vec2List outline;
    outline.push_back(m_start);
    outline.push_back(math::Vec2(m_start.x, end.y));
    outline.push_back(end);
    outline.push_back(math::Vec2(end.x, m_start.y));
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor color;
    const math::Vec3& contrast = info.contrastColor;
    // Only the opacity is taken over from the colour that was current.
    renderer.SetColor(math::Vec4(contrast.x, contrast.y, contrast.z, color.Get().w));
    DrawClosedLine(outline);
}

// Every left end of a drag of this tool ends it, whatever became of the box.
void BoxTool::OnDragEnd(const input::DragEvent& event)
{
    if (!IsLeftDrag(event) || !IsDragging())
        return;
    try
    {
        // Shift is taken from the event here, while the live outline asks for the key as held now.
        Finish(CalcEndCorner(WorldPoint(event.position), event.shift));
    }
    catch (const std::exception& e)
    {
        util::ReportException(
            e, util::Where("app/tools/BoxTool", __LINE__,
                           "virtual void app::BoxTool::OnDragEnd(const input::DragEvent&)"));
        logging::Log(logging::LOG_WARNING, e.what());
    }
    event.SetHandled(true);
    Cancel();
}

void BoxTool::Finish(const math::Vec2& end)
{
    const math::real area = std::fabs((end.x - m_start.x) * (end.y - m_start.y));
    // Written as a negation so that an area that is not a number is refused as well.
    if (!(area > GetMinArea()))
        return;
    if (GetSettings().IsDrawSelectAllowed() && SelectInside(end))
        return;
    MakeBox(end);
}

bool BoxTool::SelectInside(const math::Vec2& end) const
{
    const physics::PolygonPtr shape = physics::CreateBoxPolygon(m_start.x, m_start.y, end.x, end.y);
    return Scene::GetInstance()->GetEntitiesInside(*shape);
}

void BoxTool::MakeBox(const math::Vec2& end)
{
    const math::Vec2 size(std::fabs(end.x - m_start.x), std::fabs(end.y - m_start.y));
    const math::Vec2 centre = (m_start + end) / 2;
    // Opened before the scene changes and recorded only at the end, so an exception in between
    // skips the record.
    ToolEdit edit;
    const util::SharedPtr<physics::Box> box(new physics::Box(size, math::Vec2(0, 0)));
    // The box is built around the origin and then moved, unrotated, to its centre. Corners (1, 1)
    // and (5, 3) give the size (4, 2) and the centre (3, 2).
    box->SetTransform(physics::Transform(1, 0, centre.x, centre.y), 0);
    if (Defaults::GetInstance()->GetGlueToWorld())
        physics::Simulation::GetInstance()->GetWorldBody()->AddGeom(box);
    Scene::GetInstance()->AddEntity(MakeEntity(box));
    edit.Record("UndoBox");
}

EntityPtr BoxTool::MakeEntity(const util::SharedPtr<physics::Box>& box) const
{
    return EntityPtr(new BoxEntity(box));
}

} // namespace app
