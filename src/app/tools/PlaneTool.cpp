/*
 * Turns a drag into a fixed plane and previews it on the way. Each drag step computes a normal
 * from the start point to the pointer and rebuilds the preview entity from it; drawing reads the
 * normal back from that entity, so arrow and label show the direction as snapped. The preview is
 * also the result: the end of the drag hands that same entity to the scene and its shape to the
 * world body. A null preview therefore means that there is nothing to draw or to add.
 */
#include <GL/gl.h>

#include "app/tools/PlaneTool.h"

#include "app/base/Shell.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/PlaneEntity.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolInput.h"
#include "app/tools/ToolLabel.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "logging/Log.h"
#include "math/Math.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Plane.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/LexCast.h"

#include <cmath>

namespace app
{

namespace
{

// 15 degrees, in single precision.
const math::real kSnapStep = 0.2617994f;
const math::real kHalfPi = 1.5707964f;
// Both components of a unit vector at 45 degrees, up to their signs.
const math::real kDiagonal = 0.70710677f;
// Below it a snapped component counts as exact.
const double kExact = 1e-11;
const char* const kDragPlace = "virtual void app::PlaneTool::OnDrag(const input::DragEvent&)";

// 15 degree steps, with the axes and diagonals exactly.
math::Vec2 SnapDirection(const math::Vec2& n)
{
    // Rounds to the nearest step: 40 degrees is 2.67 steps, plus 0.5 and floored gives k = 3,
    // which is 45 degrees.
    const math::real k = std::floor(std::atan2(n.y, n.x) / kSnapStep + math::real(0.5));
    math::Vec2 snapped(std::cos(k * kSnapStep), std::sin(k * kSnapStep));
    const math::real sx = math::real(math::Sign(snapped.x));
    const math::real sy = math::real(math::Sign(snapped.y));
    if (std::fabs(std::fabs(snapped.x) - std::fabs(snapped.y)) < kExact)
        return math::Vec2(sx * kDiagonal, sy * kDiagonal);
    // The step is a rounded number, so at k = 6 the cosine comes out tiny instead of 0; the axis
    // cases replace such a remnant with a true zero.
    if (std::fabs(std::fabs(snapped.x) - 1) < kExact)
        return math::Vec2(sx, 0);
    if (std::fabs(std::fabs(snapped.y) - 1) < kExact)
        return math::Vec2(0, sy);
    return snapped;
}

} // namespace

PlaneTool::PlaneTool() : m_start(0, 0) {}

PlaneTool::~PlaneTool() = default;

void PlaneTool::OnDragStart(const input::DragEvent& event)
{
    StartShapeDrag(*this, event, m_start);
}

math::Vec2 PlaneTool::CalcNormal(const math::Vec2& point, bool shift) const
{
    const math::Vec2 d = point - m_start;
    const math::real length = d.Length();
    // Guards the division below; the zero vector tells UpdatePreview that there is no direction
    // yet.
    if (length < math::real(1e-7))
        return math::Vec2(0, 0);
    const math::Vec2 n = d / length;
    // This close to the start a small pointer movement swings the direction widely, so the snap
    // applies without Shift.
    const bool near = length < 5 * GetShell().GetCentimeter();
    return shift || near ? SnapDirection(n) : n;
}

void PlaneTool::OnDrag(const input::DragEvent& event)
{
    if (!IsDragging())
        return;
    // A failed step is logged and the drag goes on; the next step tries again.
    try
    {
        UpdatePreview(WorldPoint(event.position), event.shift);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_DETAIL,
                     util::String("Error: ") + e.what() + "\n" +
                         util::Where("app/tools/PlaneTool", __LINE__, kDragPlace) + "\n");
    }
    catch (...)
    {
        logging::Log(logging::LOG_DETAIL,
                     "Fail\n" + util::Where("app/tools/PlaneTool", __LINE__, kDragPlace) + "\n");
    }
}

// The plane n . x = o through the start, placed at its point nearest the origin.
void PlaneTool::UpdatePreview(const math::Vec2& point, bool shift)
{
    const math::Vec2 n = CalcNormal(point, shift);
    // A pointer back on the start leaves the last preview standing.
    if (n.x == 0 && n.y == 0)
        return;
    // Held only for its colour. The member is cleared first, so a failure while building leaves no
    // preview rather than an outdated one.
    const util::SharedPtr<PlaneEntity> old = m_plane;
    m_plane = util::SharedPtr<PlaneEntity>();
    // For a start at (3, 4) and n = (0, 1), o is 4: the equation is (0, 1, -4) and the plane is
    // placed at (0, 4).
    const math::real o = math::Dot(n, m_start);
    const util::SharedPtr<physics::Plane> plane(new physics::Plane(math::Vec3(n.x, n.y, -o)));
    // The rotation from the normal itself, so that an exact direction stays exact.
    plane->SetTransform(physics::Transform(n.x, n.y, o * n.x, o * n.y), std::atan2(n.y, n.x));
    m_plane.Reset(new PlaneEntity(plane));
    if (old)
    {
        // Each step makes a new entity; passing the colour on keeps it the same throughout the
        // drag.
        math::Vec4 color = old->GetColor();
        m_plane->SetColor(color);
    }
}

// A plane never moves: it goes into the world body whatever "glueToWorld" says.
void PlaneTool::OnDragEnd(const input::DragEvent& event)
{
    if (!IsLeftDrag(event))
        return;
    if (IsDragging() && m_plane)
    {
        // Must precede both additions, since undo returns to this state.
        const SnapshotPtr before(new Snapshot);
        physics::Simulation::GetInstance()->GetWorldBody()->AddGeom(m_plane->GetGeom());
        Scene::GetInstance()->AddEntity(m_plane);
        Undoer::GetInstance()->PushSnapshot(before, "UndoPlane");
    }
    // Also reached without a preview, so a drag that never got a direction ends without an undo
    // step.
    SetDrag(false);
    m_plane = util::SharedPtr<PlaneEntity>();
}

void PlaneTool::Cancel()
{
    Tool::Cancel();
    // With no preview left, a drag end that still arrives adds nothing.
    m_plane = util::SharedPtr<PlaneEntity>();
}

void PlaneTool::Draw(const DrawInfo&)
{
    if (!m_plane)
        return;
    m_plane->Draw(EntityDrawInfo());
    const math::Vec3& equation = m_plane->GetPlane()->GetEquation();
    const math::Vec2 n(equation.x, equation.y);
    DrawArrow(n);
    DrawLabel(n);
}

// Three screen centimetres from the start along the normal, the tip at v = 1.
void PlaneTool::DrawArrow(const math::Vec2& n)
{
    if (!m_arrow)
    {
        const rendering::Texture::ImageType type = {GL_RGBA, true, {1, 1, 1, 1, 1}};
        m_arrow = rendering::TextureManager::GetInstance()->Load("arrow", type);
    }
    const math::real length = 3 * GetShell().GetCentimeter();
    const math::Vec2 up = n * length;
    // The normal turned clockwise by a quarter turn, at the same length, so the arrow's quad is a
    // square.
    const math::Vec2 across = math::Vec2(n.y, -n.x) * length;
    const rendering::TexturePtr texture = m_arrow->Get();
    rendering::GLFunctions& gl = rendering::GL();
    const rendering::AttribScope attributes(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    if (texture)
    {
        gl.Enable(GL_TEXTURE_2D);
        texture->Bind();
    }
    const struct
    {
        float u, v;
    } corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    gl.Begin(GL_QUADS);
    for (const auto& corner : corners)
    {
        // Subtracting 0.5 centres the quad on the normal, while v runs from the start to the tip.
        const math::Vec2 p = m_start + across * (corner.u - 0.5f) + up * corner.v;
        gl.TexCoord2f(corner.u, corner.v);
        gl.Vertex2f(p.x, p.y);
    }
    gl.End();
    if (texture)
        gl.BindTexture(GL_TEXTURE_2D, 0);
}

// In GUI units at the start's place on the screen, so that the zoom leaves its size alone.
void PlaneTool::DrawLabel(const math::Vec2& n) const
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor color;
    // White, but with the alpha that was current.
    renderer.SetColor(math::Vec4(1, 1, 1, color.Get().w));
    DrawToolLabel(m_start, GetAngleLabel(n));
}

util::String PlaneTool::GetAngleLabel(const math::Vec2& n)
{
    // The surface lies a quarter turn behind its normal: a normal straight up, at 90 degrees,
    // labels level ground 0.
    math::real angle = std::fmod(std::atan2(n.y, n.x) - kHalfPi, 2 * math::kPi);
    // Brings the angle into (-180, 180] degrees: a normal straight down gives -90 - 90 = -180,
    // which becomes 180.
    while (angle <= -math::kPi)
        angle += 2 * math::kPi;
    while (angle > math::kPi)
        angle -= 2 * math::kPi;
    const float degrees = angle * 180 / math::kPi;
    return util::ToString(degrees, 1) + "\xB0";
}

} // namespace app
