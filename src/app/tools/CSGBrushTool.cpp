/*
 * Paints and erases by uniting brush stamps with shapes or cutting them away while a button is
 * held. A press takes a snapshot and settles whether the stroke erases; Update then makes a stamp
 * each frame, swept from the last position to the pointer. The release adds a final stamp, builds
 * the maps left lazy during the stroke and records one undo step. Between stamps the tool keeps
 * the last position and radius, the stroke's own shape, the erase targets and the inverse
 * transforms of the polygons it made, by which a stamp follows a body that has moved.
 */
#include "app/tools/CSGBrushTool.h"

#include "app/base/Defaults.h"
#include "app/base/Shell.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/DrawLine.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/CSG.h"
#include "app/scene/Grid.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/BrushShape.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "gui/GUI.h"
#include "input/Events.h"
#include "input/Key.h"
#include "input/Tablet.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Polygon.h"
#include "physics/collision/NarrowPhase.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/Profiler2.h"

#include <algorithm>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

// Every polygon a stroke makes is made again at its next stamp: its maps wait for the end.
const physics::PolygonMesh::Flags kStrokeMeshFlags = physics::PolygonMesh::LAZY_MAPS;
// Full pressure widens the brush to eight times its radius.
const real kPressureGrowth = 7;
const float kOutlineAlpha = 0.9f;

bool Contains(const FiniteGeomEntList& list, const util::SharedPtr<FiniteGeomEntity>& entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

// A pen held the other way round, its eraser end down.
bool IsPenReversed()
{
    input::Tablet& tablet = *input::Tablet::GetInstance();
    return tablet.HasTablet() && tablet.IsPenRecent() && tablet.GetOrientation().y < 0;
}

} // namespace

// Stops at the first of three searches that finds something: the selected shapes under the stamp,
// one shape at the pointer, one shape anywhere under the stamp. So only the selection can give
// more than one target.
FiniteGeomEntList FindBrushTargets(const geom::SurfaceList& stamp)
{
    const Scene& scene = *Scene::GetInstance();
    FiniteGeomEntList found;
    if (scene.FindIntersectingFiniteGeoms(stamp, found, SEARCH_SELECTED, EntitySet()) > 0)
        return found;
    const Vec2 mouse = GetShell().GetMousePos();
    for (const EntityPtr& entity : scene.GetEntitiesAtPoint(mouse, kUnboundedDepth, false))
        if (FiniteGeomEntity* shape = dynamic_cast<FiniteGeomEntity*>(entity.Get()))
            return FiniteGeomEntList{util::SharedPtr<FiniteGeomEntity>(shape)};
    scene.FindIntersectingFiniteGeoms(stamp, found, SEARCH_ALL, EntitySet());
    // Keeps only the last one found; the size test also keeps end() - 1 away from an empty list.
    if (found.size() > 1)
        found.erase(found.begin(), found.end() - 1);
    return found;
}

CSGBrushTool::CSGBrushTool()
    : m_radius(script::CreateAttrib(this, "radius", 0.5f)),
      m_calligraphy(script::CreateAttrib(this, "calligraphy", false)),
      m_overdraw(script::CreateAttrib(this, "overdraw", false)),
      m_eraser(script::CreateAttrib(this, "eraser", false)), m_lastRadius(0), m_erasing(false),
      m_targetsChosen(false)
{
}

CSGBrushTool::~CSGBrushTool() = default;

void CSGBrushTool::OnDragStart(const input::DragEvent& event)
{
    if (event.handled)
        return;
    if (event.key != input::Key::MOUSE_LEFT && event.key != input::Key::MOUSE_RIGHT)
        return;
    if (event.ctrl || event.alt)
        return;
    // Must come before the last position is replaced, because choosing the erase targets uses the
    // place where the brush hovered.
    BeginStroke(event.key);
    SetDrag(true);
    m_lastPos = GetShell().GetGrid().Snap(WorldPoint(event.position));
    m_lastRadius = GetBrushRadius();
    event.SetHandled(true);
}

// The brush follows the pointer frame by frame, not the drag's events.
void CSGBrushTool::OnDrag(const input::DragEvent& event)
{
    if (IsDragging())
        event.SetHandled(true);
}

// The flag goes before the step is recorded: a record that fails must not leave the stroke
// running without its snapshot.
void CSGBrushTool::OnDragEnd(const input::DragEvent&)
{
    if (!IsDragging())
        return;
    // Needs the drag flag still set, as ApplyMM does nothing without it. This stamp is made even
    // with Shift held, so a straight edge reaches the release point.
    ApplyMM(GetShell().GetMousePos());
    SetDrag(false);
    EndStroke();
}

void CSGBrushTool::OnClick(const input::ClickEvent&) {}

// While Shift is held during a drag no stamp is made and the last position stays put, so the first
// frame after its release sweeps one straight stamp up to the pointer.
void CSGBrushTool::Update(real)
{
    const Vec2 mouse = GetShell().GetMousePos();
    if (!IsDragging())
    {
        // Following the pointer between strokes gives Draw its brush outline and the next press
        // the place to look for erase targets.
        m_lastPos = mouse;
        m_lastRadius = GetBrushRadius();
    }
    else if (!IsShiftDown())
        ApplyMM(mouse);
}

void CSGBrushTool::Draw(const DrawInfo& info)
{
    if (!IsDragging() && !gui::GUI::GetInstance()->IsCursorOn())
        return;
    math::Vec2List outline;
    MakeBrushShape(m_calligraphy.Get(), outline, m_lastPos, m_lastRadius,
                   GetShell().GetSnappedMousePos(), GetBrushRadius());
    if (outline.empty())
        return;
    const rendering::KeepColor kept;
    const math::Vec3& contrast = info.contrastColor;
    rendering::Renderer::GetInstance()->SetColor(
        math::Vec4(contrast.x, contrast.y, contrast.z, kOutlineAlpha));
    DrawClosedLine(outline);
}

// Cancelling does not take the paint back: what was done so far becomes an undo step. The maps are
// not built here and stay lazy.
void CSGBrushTool::Cancel()
{
    Tool::Cancel();
    if (m_before)
        RecordStroke();
}

void CSGBrushTool::ApplyMM(const Vec2& position)
{
    if (!IsDragging())
        return;
    PROFILE2_SECTION("CSGBrush::ApplyMM");
    Operate(GetShell().GetGrid().Snap(position));
}

void CSGBrushTool::Operate(const Vec2& position)
{
    PROFILE2_SECTION("CSGBrush::Operate");
    try
    {
        const real radius = GetBrushRadius();
        geom::SurfaceList stamp(1);
        MakeBrushShape(m_calligraphy.Get(), stamp[0], m_lastPos, m_lastRadius, position, radius);
        const FiniteGeomEntList targets = FindStampTargets(stamp);
        // The targets are found with the stamp as first made; this may then rebuild the stamp in
        // place for a body that moved.
        FollowBody(targets, stamp, position, radius);
        if (m_erasing)
            Erase(stamp, targets);
        else
            Paint(stamp, targets);
        // Also reached when the stamp changed nothing, so the next sweep starts here and not
        // further back.
        m_lastPos = position;
        m_lastRadius = radius;
    }
    catch (const std::exception&)
    {
        // The stamp is lost; the next frame's sweeps from the last one that held.
    }
}

// Drawing, or erasing everything, works on what this stamp touches and the stroke's own
// shape; erasing one body keeps to the bodies chosen at the press and their pieces.
FiniteGeomEntList CSGBrushTool::FindStampTargets(const geom::SurfaceList& stamp)
{
    const Scene& scene = *Scene::GetInstance();
    FiniteGeomEntList targets;
    if (m_erasing && !m_overdraw.Get())
    {
        // Asked again each stamp until something is hit, so an erase may begin over empty space.
        // Once chosen it stays so, even when every target is gone, and the stroke does not go on
        // to another body.
        if (!m_targetsChosen)
        {
            m_eraseTargets = FindBrushTargets(stamp);
            m_targetsChosen = !m_eraseTargets.empty();
        }
        for (const util::SharedPtr<FiniteGeomEntity>& target : m_eraseTargets)
            if (scene.HasEntity(target))
                targets.push_back(target);
        return targets;
    }
    scene.FindIntersectingFiniteGeoms(stamp, targets,
                                      m_overdraw.Get() ? SEARCH_ALL : SEARCH_SELECTED, EntitySet());
    // A shape that left the scene meanwhile is no longer the stroke's: the paint starts anew.
    if (m_strokeEntity && !scene.HasEntity(m_strokeEntity))
        m_strokeEntity = PolyEntityPtr();
    // The stroke's own shape is offered to the union even when it is not selected or the stamp
    // misses it, so that the paint can go on as one shape.
    if (m_strokeEntity && !Contains(targets, m_strokeEntity))
        targets.push_back(m_strokeEntity);
    return targets;
}

void CSGBrushTool::FollowBody(const FiniteGeomEntList& targets, geom::SurfaceList& stamp,
                              const Vec2& position, real radius) const
{
    // Several targets may have moved differently, and one start point cannot follow them all.
    if (targets.size() != 1)
        return;
    const PolyEntityPtr polygon = util::SharedPtrDynamicCast<PolyEntity>(targets[0]);
    if (!polygon)
        return;
    const StrokePolygonMap::const_iterator recorded = m_strokePolygons.find(polygon);
    if (recorded == m_strokePolygons.end())
        return;
    // The last position goes into the polygon's own frame as it was at the last stamp, then out
    // again by its present transform. If the body stood at x = 2 and the stamp ended at x = 5, the
    // point is 3 on the body; with the body now at 2.5 the sweep starts at 5.5.
    const Vec2 onBody = math::TransformPoint(recorded->second, m_lastPos);
    const Vec2 carried = math::TransformPoint(polygon->GetGeom()->GetWorldTransform(), onBody);
    MakeBrushShape(m_calligraphy.Get(), stamp[0], carried, m_lastRadius, position, radius);
}

void CSGBrushTool::Erase(const geom::SurfaceList& stamp, const FiniteGeomEntList& targets)
{
    std::vector<PolyEntityPtr> results;
    CSG::OperateOnGeoms(CSG::DIFFERENCE, stamp, targets, &results, kStrokeMeshFlags);
    if (!m_overdraw.Get())
    {
        const Scene& scene = *Scene::GetInstance();
        FiniteGeomEntList next;
        // The targets still in the scene stay, and the new pieces join them without duplicates. A
        // body cut in two thus goes on being erased in both halves.
        for (const util::SharedPtr<FiniteGeomEntity>& target : m_eraseTargets)
            if (scene.HasEntity(target))
                next.push_back(target);
        for (const PolyEntityPtr& result : results)
            if (result && !Contains(next, result))
                next.push_back(result);
        m_eraseTargets = next;
    }
    // Remembered with overdraw too, where the target list above is not kept, so that the next
    // stamp can still follow a single moving piece.
    for (const PolyEntityPtr& result : results)
        if (result)
            Remember(result);
    ForgetRemoved();
}

void CSGBrushTool::Paint(const geom::SurfaceList& stamp, const FiniteGeomEntList& targets)
{
    PolyEntityPtr result;
    // There are three outcomes: a union becomes the stroke's shape; without one, a stroke that has
    // no shape yet starts a polygon from the stamp; otherwise the stamp leaves no mark.
    const bool united =
        !targets.empty() && CSG::Operate_Union(stamp, targets, &result, kStrokeMeshFlags);
    if (united)
        m_strokeEntity = result;
    else if (!m_strokeEntity)
        result = m_strokeEntity = StartPolygon(stamp);
    else
        return;
    // Painting follows only the newest result, so entries from earlier stamps are dropped.
    m_strokePolygons.clear();
    Remember(result);
    GlueToTouched(stamp, result);
}

PolyEntityPtr CSGBrushTool::StartPolygon(const geom::SurfaceList& stamp)
{
    math::Vec2 offset;
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(stamp, kStrokeMeshFlags, &offset);
    const physics::PolygonPtr polygon(new physics::Polygon(mesh, offset));
    if (Defaults::GetInstance()->GetGlueToWorld())
        physics::Simulation::GetInstance()->GetWorldBody()->AddGeom(polygon);
    const PolyEntityPtr entity(new PolyEntity(polygon));
    Scene::GetInstance()->AddEntity(entity);
    return entity;
}

// The paint and the bodies it touches move as one: in the paint's body, or in the world
// when one of them is fixed there (or with "glueToWorld").
void CSGBrushTool::GlueToTouched(const geom::SurfaceList& stamp, const PolyEntityPtr& result) const
{
    FiniteGeomEntList touched;
    Scene::GetInstance()->FindIntersectingFiniteGeoms(stamp, touched, SEARCH_ALL, EntitySet());
    if (touched.empty())
        return;
    const physics::BodyPtr& world = physics::Simulation::GetInstance()->GetWorldBody();
    const GroupPtr group(new Group(util::String()));
    // The paint's own body is preferred, then that of the first shape that collides with it; the
    // world body overrides both.
    physics::BodyPtr glue = result->GetBody();
    for (const util::SharedPtr<FiniteGeomEntity>& entity : touched)
    {
        // Shapes that do not collide with the paint are not tied to it, although the stamp touches
        // them.
        if (!physics::Collider::ShouldCollide(entity->GetGeom().Get(), result->GetGeom().Get()))
            continue;
        const physics::BodyPtr body = entity->GetBody();
        if (!glue)
            glue = body;
        // The loop goes on after the world is found, as the remaining shapes must still join the
        // group.
        if (body == world)
            glue = world;
        group->Add(entity);
    }
    if (Defaults::GetInstance()->GetGlueToWorld())
        glue = world;
    // Neither the paint nor the shapes it touches have a body, so there is nothing to glue them
    // to.
    if (!glue)
        return;
    group->Add(result);
    group->GlueGeoms(glue);
}

void CSGBrushTool::Remember(const PolyEntityPtr& polygon)
{
    // The inverse leads from the world into the polygon's frame as it stands now; FollowBody needs
    // exactly this moment's value, not a later one.
    m_strokePolygons.insert(polygon, polygon->GetGeom()->GetWorldTransformInv());
}

// An erase replaces its pieces every stamp; only those still in the scene can matter.
void CSGBrushTool::ForgetRemoved()
{
    const Scene& scene = *Scene::GetInstance();
    std::vector<PolyEntityPtr> removed;
    // Gathered first, since erasing from the map while walking it would upset the iteration.
    for (const StrokePolygonMap::Entry& entry : m_strokePolygons)
        if (!scene.HasEntity(entry.first))
            removed.push_back(entry.first);
    for (const PolyEntityPtr& polygon : removed)
        m_strokePolygons.erase(polygon);
}

// A stroke still open (a second press without a release) is kept as a step of its own.
void CSGBrushTool::BeginStroke(int key)
{
    // Must come before the erase flag is set anew, because the flag picks the name of the old
    // stroke's undo step.
    if (m_before)
        RecordStroke();
    m_before = SnapshotPtr(new Snapshot);
    m_strokeEntity = PolyEntityPtr();
    m_erasing = key == input::Key::MOUSE_RIGHT;
    if (IsPenReversed())
        m_erasing = true;
    // Swaps whatever was decided so far: the left button then erases and the right one paints, and
    // a reversed pen paints.
    if (m_eraser.Get())
        m_erasing = !m_erasing;
    if (!m_erasing || m_overdraw.Get())
        return;
    ChooseEraseTargets();
}

// The selected bodies, else those under a stamp where the brush hovered last.
void CSGBrushTool::ChooseEraseTargets()
{
    m_eraseTargets.clear();
    for (const EntityPtr& entity : Scene::GetInstance()->m_selection->m_entities)
        if (FiniteGeomEntity* shape = dynamic_cast<FiniteGeomEntity*>(entity.Get()))
            m_eraseTargets.push_back(util::SharedPtr<FiniteGeomEntity>(shape));
    if (m_eraseTargets.empty())
    {
        geom::SurfaceList stamp(1);
        // Both ends share a position and a radius, so this is the bare brush and not a sweep.
        MakeBrushShape(m_calligraphy.Get(), stamp[0], m_lastPos, m_lastRadius, m_lastPos,
                       m_lastRadius);
        m_eraseTargets = FindBrushTargets(stamp);
    }
    // If nothing was found, the choice is left to the first stamp that hits something.
    m_targetsChosen = !m_eraseTargets.empty();
}

// A polygon whose maps cannot be built keeps them lazy: its first query tries again.
void CSGBrushTool::EndStroke()
{
    const Scene& scene = *Scene::GetInstance();
    for (const StrokePolygonMap::Entry& entry : m_strokePolygons)
    {
        // A polygon may have left the scene since the last stamp; building its maps would be
        // wasted work.
        if (!scene.HasEntity(entry.first))
            continue;
        try
        {
            entry.first->GetPolygon()->GetMesh()->CalculateMaps();
        }
        catch (const std::exception& e)
        {
            util::ReportSwallowed(e, WHERE);
        }
    }
    RecordStroke();
}

void CSGBrushTool::RecordStroke()
{
    const SnapshotPtr before = m_before;
    // The stroke's state is cleared before the push, so a push that throws leaves no open stroke
    // for Cancel or the next press to record again.
    m_before = SnapshotPtr();
    m_strokePolygons.clear();
    m_strokeEntity = PolyEntityPtr();
    m_eraseTargets.clear();
    if (before)
        Undoer::GetInstance()->PushSnapshot(before,
                                            m_erasing ? "UndoCSGBrushErase" : "UndoCSGBrush");
}

real CSGBrushTool::GetBrushRadius() const
{
    const real radius = m_radius.Get() * GetShell().GetCentimeter();
    input::Tablet& tablet = *input::Tablet::GetInstance();
    // A pressure of exactly zero counts as no reading and gives the plain radius, as does a pen
    // not used recently.
    if (!tablet.HasPressure() || tablet.GetPressure() == 0 || !tablet.IsPenRecent())
        return radius;
    const real pressure = tablet.GetPressure();
    // Squaring keeps light strokes thin: half pressure gives 1 + 7 * 0.25 = 2.75 times the radius,
    // full pressure 8 times.
    return radius * (1 + kPressureGrowth * pressure * pressure);
}

} // namespace app
