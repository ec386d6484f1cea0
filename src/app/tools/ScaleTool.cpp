#include <GL/gl.h>

#include "app/tools/ScaleTool.h"

#include "app/base/Shell.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/JointDrawing.h"
#include "app/scene/Camera.h"
#include "app/scene/Grid.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawer.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "math/Math.h"
#include "rendering/Renderer.h"
#include "rendering/Texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app
{

namespace
{

const char* const kUndoScale = "UndoScale";
const char* const kCursorPrefix = "arrow_";
// How far the target's box reaches out for the pointer, as a factor on its size.
const math::real kReach = 1.75f;
// Nearer the grabbed handle than this share of the box's size, the joints' pivot gives way.
const math::real kPivotShare = 0.45f;

// Empty when a coordinate is not finite or the corners cross on an axis.
bool IsEmpty(const math::BoundingBox2& box)
{
    return !box.IsFinite() || box.min.x > box.max.x || box.min.y > box.max.y;
}

bool Contains(const math::BoundingBox2& box, const math::Vec2& point)
{
    return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
           point.y <= box.max.y;
}

// A box with nothing in it is inside nothing: a group without extent (a plane) takes no
// target away.
bool Contains(const math::BoundingBox2& outer, const math::BoundingBox2& inner)
{
    return !IsEmpty(inner) && Contains(outer, inner.min) && Contains(outer, inner.max);
}

math::BoundingBox2 Enlarged(const math::BoundingBox2& box, math::real factor)
{
    const math::Vec2 centre = (box.min + box.max) * 0.5f;
    const math::Vec2 half = (box.max - box.min) * (0.5f * factor);
    return math::BoundingBox2(centre - half, centre + half);
}

bool HasMembers(const Group& group)
{
    return !group.m_entities.empty() || !group.m_particles.empty();
}

// The quotient, or not a number for a side of zero length, which counts as no scaling.
math::real Ratio(math::real c, math::real o)
{
    return o != 0 ? c / o : std::numeric_limits<math::real>::quiet_NaN();
}

math::real Usable(math::real factor, bool scaled)
{
    return scaled && factor != 0 && math::IsFinite(factor) ? factor : 1;
}

// Whole numbers, or the unit fraction nearest in its reciprocal; in double precision, so that
// a factor near zero gives a huge but finite reciprocal.
math::real SnapFactor(math::real factor)
{
    if (std::fabs(factor) <= 1)
    {
        const double k = std::floor(1.0 / double(factor) + 0.5);
        return math::real(1.0 / k);
    }
    return std::floor(factor + 0.5f);
}

void DrawLine(const math::Vec2& a, const math::Vec2& b)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_LINES);
    gl.Vertex2f(a.x, a.y);
    gl.Vertex2f(b.x, b.y);
    gl.End();
}

} // namespace

ScaleTool::ScaleTool()
    : m_pivot(0, 0), m_start(0, 0), m_scale(0, 0), m_scaleX(false), m_scaleY(false)
{
}

ScaleTool::~ScaleTool() = default;

ScaleTool::HandleSet ScaleTool::LayoutHandles(const math::BoundingBox2& box)
{
    HandleSet set;
    if (IsEmpty(box) || !box.Intersects(Scene::GetInstance()->GetCamera().GetVisibleBox()))
        return set;
    const math::real w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    const math::real radius =
        std::min(std::min(w, h) * 0.25f * 0.9f, 0.5f * GetShell().GetCentimeter());
    const math::Vec2 nw(box.min.x, box.max.y), ne = box.max, sw = box.min, se(box.max.x, box.min.y);
    const math::Vec2 n = math::Lerp(nw, ne, 0.5f), w2 = math::Lerp(nw, sw, 0.5f);
    const math::Vec2 e = math::Lerp(ne, se, 0.5f), s = math::Lerp(sw, se, 0.5f);
    const Handle handles[8] = {
        {nw, se, radius, true, true, "north-west"}, {n, s, radius, false, true, "north-south"},
        {ne, sw, radius, true, true, "north-east"}, {w2, e, radius, true, false, "west-east"},
        {e, w2, radius, true, false, "west-east"},  {sw, ne, radius, true, true, "north-east"},
        {s, n, radius, false, true, "north-south"}, {se, nw, radius, true, true, "north-west"},
    };
    std::copy(std::begin(handles), std::end(handles), set.handles);
    set.count = 8;
    return set;
}

const ScaleTool::Handle* ScaleTool::HandleAt(const HandleSet& handles, const math::Vec2& point)
{
    for (const Handle& handle : handles)
        if ((point - handle.position).SqrLength() < handle.radius * handle.radius)
            return &handle;
    return nullptr;
}

math::Vec2 ScaleTool::CalcPivot(const math::BoundingBox2& box, const Group& group,
                                const Handle& handle)
{
    const std::optional<math::Vec2> hinge = group.CalcHingeCenter();
    if (!hinge)
        return handle.opposite;
    const math::Vec2 size = box.max - box.min;
    if (handle.scaleX && std::fabs(hinge->x - handle.position.x) < kPivotShare * size.x)
        return handle.opposite;
    if (handle.scaleY && std::fabs(hinge->y - handle.position.y) < kPivotShare * size.y)
        return handle.opposite;
    return *hinge;
}

math::BoundingBox2 ScaleTool::GroupBox() const
{
    return m_group ? m_group->CalcAABB() : math::BoundingBox2();
}

// The selection when there is one. Otherwise the target stays while the point is near its
// box, and gives way to the group under the point when that lies within the box's reach.
void ScaleTool::UpdateTarget(const math::Vec2& point)
{
    Scene& scene = *Scene::GetInstance();
    if (HasMembers(*scene.m_selection))
    {
        m_group = scene.m_selection;
        return;
    }
    GroupPtr picked = scene.GetClickGroup(point, false);
    if (!HasMembers(*picked))
        picked = GroupPtr();
    if (m_group)
    {
        m_group->Trim();
        if (!HasMembers(*m_group))
            m_group = GroupPtr();
    }
    if (m_group)
    {
        const math::BoundingBox2 reach = Enlarged(m_group->CalcAABB(), kReach);
        if (!Contains(reach, point) && !HandleAt(LayoutHandles(reach), point))
            m_group = GroupPtr();
        else if (picked && Contains(reach, picked->CalcAABB()))
            m_group = picked;
    }
    if (!m_group)
        m_group = picked;
}

// The group dragged is a private copy registered with the scene for the drag, so that the
// scaled copies of its entities take their places in it.
void ScaleTool::OnDragStart(const input::DragEvent& event)
{
    if (!IsLeftDrag(event))
        return;
    const math::Vec2 p = WorldPoint(event.position);
    UpdateTarget(p);
    if (!m_group)
        return;
    const math::BoundingBox2 box = GroupBox();
    const HandleSet handles = LayoutHandles(box);
    const Handle* handle = HandleAt(handles, p);
    if (!handle)
        return;
    m_group = m_group->Copy();
    m_group->m_isUserGroup = false;
    Scene::GetInstance()->AddGroup(m_group);
    m_pivot = CalcPivot(box, *m_group, *handle);
    m_start = handle->position;
    m_scale = math::Vec2(1, 1);
    m_snapshot = util::SharedPtr<Snapshot>();
    m_cursor = handle->cursor;
    m_scaleX = handle->scaleX;
    m_scaleY = handle->scaleY;
    SetDrag(true);
    event.SetHandled(true);
}

// The grabbed handle goes where the pointer is; the factor on an axis is how far that puts
// it from the pivot against how far it was.
math::Vec2 ScaleTool::CalcFactors() const
{
    return CalcFactors(input::Input::GetInstance()->GetModifierKeys());
}

math::Vec2 ScaleTool::CalcFactors(const input::ModifierKeys& held) const
{
    const math::Vec2 d = GetShell().GetGrid().Snap(GetShell().GetMousePos() - m_start);
    const math::Vec2 o = m_start - m_pivot;
    const math::Vec2 c(m_scaleX ? m_start.x + d.x - m_pivot.x : o.x,
                       m_scaleY ? m_start.y + d.y - m_pivot.y : o.y);
    math::Vec2 f(Ratio(c.x, o.x), Ratio(c.y, o.y));
    if (held.shift)
    {
        if (m_scaleX != m_scaleY)
            return math::Vec2(1, 1);
        const math::real mean = std::sqrt(std::fabs(f.x * f.y));
        f = math::Vec2(math::real(math::Sign(f.x)) * mean, math::real(math::Sign(f.y)) * mean);
    }
    // Degenerate factors count as 1 before the snap, which takes their reciprocals.
    f = math::Vec2(Usable(f.x, m_scaleX), Usable(f.y, m_scaleY));
    if (held.ctrl)
        f = math::Vec2(SnapFactor(f.x), SnapFactor(f.y));
    return f;
}

math::Mat3 ScaleTool::RemainingScale(const math::Vec2& factors) const
{
    const math::Vec2 r(factors.x / m_scale.x, factors.y / m_scale.y);
    const math::Vec2& p = m_pivot;
    return math::Mat3(r.x, 0, p.x - r.x * p.x, 0, r.y, p.y - r.y * p.y, 0, 0, 1);
}

// The before-state is taken once, just before the first scaling of the drag. A failure ends
// the drag, which still records what was scaled before it.
void ScaleTool::ApplyScale(const input::ModifierKeys& held)
{
    try
    {
        const math::Vec2 f = CalcFactors(held);
        if (f == m_scale)
            return;
        const math::Mat3 m = RemainingScale(f);
        if (!m_snapshot)
            m_snapshot = util::SharedPtr<Snapshot>(new Snapshot);
        Scene& scene = *Scene::GetInstance();
        scene.ScaleGroup(m_group, m);
        m_scale = f;
        GetShell().GetSceneDrawer().m_transformPreview.reset();
        scene.Select(m_group);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, util::String("Scale tool failed: ") + e.what());
        Cancel();
    }
}

void ScaleTool::ShowPreview(const input::ModifierKeys& held)
{
    const math::Vec2 f = CalcFactors(held);
    const math::Mat3 transform = f == m_scale ? math::Mat3() : RemainingScale(f);
    GetShell().GetSceneDrawer().m_transformPreview = TransformPreview{m_group, transform};
}

void ScaleTool::Update(math::real)
{
    if (!IsDragging())
    {
        UpdateTarget(GetShell().GetMousePos());
        return;
    }
    const input::ModifierKeys held = input::Input::GetInstance()->GetModifierKeys();
    if (held.alt)
        ApplyScale(held);
    if (!IsDragging())
        return;
    if (!m_group || !HasMembers(*m_group))
    {
        Cancel();
        return;
    }
    ShowPreview(held);
}

void ScaleTool::OnDragEnd(const input::DragEvent& event)
{
    if (!IsLeftDrag(event) || !IsDragging())
        return;
    ApplyScale(event);
    Cancel();
    event.SetHandled(true);
}

void ScaleTool::Cancel()
{
    Tool::Cancel();
    if (m_group)
    {
        Scene::GetInstance()->RemoveGroup(m_group);
        GetShell().GetSceneDrawer().m_transformPreview.reset();
        m_group = GroupPtr();
    }
    if (!m_snapshot)
        return;
    const util::SharedPtr<Snapshot> before = m_snapshot;
    m_snapshot = util::SharedPtr<Snapshot>();
    Undoer::GetInstance()->PushSnapshot(before, kUndoScale);
}

util::String ScaleTool::GetCursorName() const
{
    if (IsDragging())
        return kCursorPrefix + m_cursor;
    if (!m_group)
        return util::String();
    const HandleSet handles = LayoutHandles(GroupBox());
    const Handle* handle = HandleAt(handles, GetShell().GetMousePos());
    return handle ? util::String(kCursorPrefix) + handle->cursor : util::String();
}

void ScaleTool::Draw(const DrawInfo& info)
{
    if (!m_group)
        return;
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    const math::Vec4 faint(info.contrastColor.x, info.contrastColor.y, info.contrastColor.z, 0.5f);
    const math::BoundingBox2 box = GroupBox();
    const math::Vec2 pointer = GetShell().GetMousePos();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    if (!IsEmpty(box))
    {
        const math::real w = box.max.x - box.min.x, h = box.max.y - box.min.y;
        const math::real lw = std::min(0.1f * std::min(w, h), 0.15f * GetShell().GetCentimeter());
        renderer.SetColor(faint);
        renderer.DrawRectOutline(box.min.x - lw / 2, box.min.y - lw / 2, w + lw, h + lw, lw);
    }
    const HandleSet handles = LayoutHandles(box);
    DrawGuides(box, handles, pointer);
    DrawHandles(handles, pointer, faint);
}

// The lines through the pivot across the box on each axis that the handle scales: the one
// grabbed, else the one under the pointer.
void ScaleTool::DrawGuides(const math::BoundingBox2& box, const HandleSet& handles,
                           const math::Vec2& pointer) const
{
    math::Vec2 pivot = m_pivot;
    bool scaleX = m_scaleX, scaleY = m_scaleY;
    if (!IsDragging())
    {
        const Handle* handle = HandleAt(handles, pointer);
        if (!handle)
            return;
        pivot = CalcPivot(box, *m_group, *handle);
        scaleX = handle->scaleX;
        scaleY = handle->scaleY;
    }
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 0, 0, 0.5f));
    if (scaleX)
        DrawLine(math::Vec2(pivot.x, box.min.y), math::Vec2(pivot.x, box.max.y));
    if (scaleY)
        DrawLine(math::Vec2(box.min.x, pivot.y), math::Vec2(box.max.x, pivot.y));
}

// Every handle the pointer lies within shows opaque green.
void ScaleTool::DrawHandles(const HandleSet& handles, const math::Vec2& pointer,
                            const math::Vec4& idle)
{
    if (handles.count == 0)
        return;
    rendering::GLFunctions& gl = rendering::GL();
    const rendering::TexturePtr ring = rendering::UsableTexture(RingTexture());
    if (ring)
    {
        gl.Enable(GL_TEXTURE_2D);
        ring->Bind();
    }
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    for (const Handle& handle : handles)
    {
        const bool hovered =
            (pointer - handle.position).SqrLength() < handle.radius * handle.radius;
        renderer.SetColor(hovered ? math::Vec4(0, 1, 0, 1) : idle);
        const math::real r = handle.radius;
        renderer.DrawRect(handle.position.x - r, handle.position.y - r, 2 * r, 2 * r);
    }
    if (ring)
        gl.BindTexture(GL_TEXTURE_2D, 0);
}

} // namespace app
