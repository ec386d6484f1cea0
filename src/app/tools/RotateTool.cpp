#include "app/tools/RotateTool.h"

#include "app/base/Shell.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/Transformer.h"
#include "app/tools/SelectionPick.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "math/Math.h"
#include "physics/body/AbstractBody.h"
#include "rendering/Renderer.h"

#include <cmath>

namespace app
{

namespace
{

// 15 degrees and pi / 2 in single precision.
const math::real kSnapStep = 0.2617994f;
const math::real kHalfPi = 1.5707964f;
const math::real kDeadZone = 0.5f;
const math::real kSnapZone = 5;
const char* const kUndoRotate = "UndoRotate";

// A single shape's own angle, a plane's counted from its surface; 0 for any other group.
math::real BaseAngle(const Group& group)
{
    if (group.m_entities.size() != 1)
        return 0;
    const Entity* entity = group.m_entities.begin()->Get();
    const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity);
    if (!shape)
        return 0;
    const physics::Transform& transform = shape->GetGeom()->GetWorldTransform();
    const math::real angle = std::atan2(transform.sin, transform.cos);
    return dynamic_cast<const PlaneEntity*>(entity) ? angle - kHalfPi : angle;
}

// The rotation by the angle about the point.
math::TMat2D<float> TurnAbout(const math::Vec2& c, math::real angle)
{
    const math::real cs = std::cos(angle);
    const math::real sn = std::sin(angle);
    return math::TMat2D<float>(cs, sn, c.x - (cs * c.x - sn * c.y), c.y - (sn * c.x + cs * c.y));
}

} // namespace

RotateTool::RotateTool() : m_button(0) {}

RotateTool::~RotateTool() = default;

math::real RotateTool::WrapHalf(math::real angle)
{
    return physics::NormalizedAngle(angle);
}

// Far beyond a turn, where a step of 2 pi no longer changes a float, the remainder first.
math::real RotateTool::WrapFull(math::real angle)
{
    const math::real turn = math::kTwoPi;
    if (!(std::fabs(angle) < 2 * turn))
        angle = std::fmod(angle, turn);
    while (angle <= -turn)
        angle += turn;
    while (angle >= turn)
        angle -= turn;
    return angle;
}

// Any button: the drag end must come from the same one.
void RotateTool::OnDragStart(const input::DragEvent& event)
{
    if (event.handled)
        return;
    const GroupPtr group = PickSelectionGroup(WorldPoint(event.start), event);
    if (!group)
        return;
    m_button = event.key;
    m_group = group;
    SetDrag(true);
    const math::Vec2 c = m_group->CalcRotationCenter();
    event.SetHandled(true);
    const math::real base = BaseAngle(*m_group);
    m_indicator = appgui::RotationIndicator{c, base, base};
}

void RotateTool::OnDrag(const input::DragEvent& event)
{
    if (event.handled || event.key != m_button || !IsDragging() || !m_indicator)
        return;
    const math::Vec2 p = WorldPoint(event.position);
    const math::Vec2 c = m_indicator->center;
    if (!m_transformer)
    {
        if (Arm(p, c))
            event.SetHandled(true);
        return;
    }
    Turn(p, Scene::GetInstance()->GetCamera().GUIToWorldDir(event.delta), event.shift);
    event.SetHandled(true);
}

// The before-state is taken with the group already held, as the step's after-state will be.
bool RotateTool::Arm(const math::Vec2& p, const math::Vec2& c)
{
    if ((p - c).Length() <= kDeadZone * GetShell().GetCentimeter())
        return false;
    m_transformer = util::SharedPtr<Transformer>(new Transformer(m_group, physics::GeomSet()));
    m_snapshot = util::SharedPtr<Snapshot>(new Snapshot);
    return true;
}

// The sweep since the last position accumulates unsnapped; the applied angle follows it, in
// 15 degree steps near the pivot or with Shift.
void RotateTool::Turn(const math::Vec2& p, const math::Vec2& d, bool shift)
{
    appgui::RotationIndicator& indicator = *m_indicator;
    const math::Vec2 c = indicator.center;
    const math::real a1 = appgui::RotationIndicator::Direction(p - c);
    const math::real a0 = appgui::RotationIndicator::Direction(p - d - c);
    indicator.rawAngle = WrapFull(indicator.rawAngle + WrapHalf(a1 - a0));
    math::real step = WrapHalf(indicator.rawAngle - indicator.angle);
    const math::real cm = GetShell().GetCentimeter();
    if (shift || (p - c).Length() < kSnapZone * cm)
        step = std::floor(indicator.rawAngle / kSnapStep + 0.5f) * kSnapStep - indicator.angle;
    indicator.angle = WrapFull(indicator.angle + step);
    if (step != 0)
        m_transformer->Apply(TurnAbout(c, step));
}

void RotateTool::OnDragEnd(const input::DragEvent& event)
{
    if (event.handled || event.key != m_button || !IsDragging())
        return;
    Release();
    event.SetHandled(true);
}

// A rotation that turned, ended or cancelled, is one step; one that never left the dead zone
// records nothing.
void RotateTool::Release()
{
    SetDrag(false);
    const util::SharedPtr<Snapshot> before = m_snapshot;
    const bool turning = bool(m_transformer);
    m_transformer = util::SharedPtr<Transformer>();
    m_group = GroupPtr();
    m_snapshot = util::SharedPtr<Snapshot>();
    m_indicator.reset();
    if (turning && before)
        Undoer::GetInstance()->PushSnapshot(before, kUndoRotate);
}

void RotateTool::Cancel()
{
    Tool::Cancel();
    Release();
}

// The label in the colour that stands out against the sky.
void RotateTool::Draw(const DrawInfo& info)
{
    if (!IsDragging() || !m_indicator)
        return;
    const Camera& camera = Scene::GetInstance()->GetCamera();
    Shell& shell = GetShell();
    const rendering::KeepColor color;
    const math::Vec3& contrast = info.contrastColor;
    rendering::Renderer::GetInstance()->SetColor(
        math::Vec4(contrast.x, contrast.y, contrast.z, color.Get().w));
    m_indicator->Draw(shell.GetMousePos(), shell.GetCentimeter(), camera.GetWorldToGUI(),
                      camera.GetGUIToWorld());
}

GroupPtr RotateTool::GetActiveGroup() const
{
    return m_group;
}

} // namespace app
