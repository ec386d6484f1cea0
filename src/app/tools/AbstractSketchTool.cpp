/*
 * Builds a freehand stroke from drag and key events and works out what a finished stroke means: a
 * straight line, the outline of a polygon or a strike that erases. A drag begins the stroke, later
 * moves and key releases offer points to it, and its end hands it to the tool's finishing call.
 * Points after the first go through OfferPoint, so spacing and equality are judged in one place.
 * The stroke belongs to the caller, and the calls share just the drag flag. A new polygon enters
 * the scene through RecordEdit, which undoes a half-made edit.
 */
#include "app/tools/AbstractSketchTool.h"

#include "app/base/Defaults.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/DrawLine.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Grid.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/EraseEntities.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "geom/Intersection.h"
#include "input/Events.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

const int kRightShift = 303;
const int kLeftShift = 304;
// A shorter chord gives no usable direction, and IsStraightLine divides by its length.
const real kShortestChord = real(1e-7);
// The largest distance from the chord, as a share of its length: a chord of 10 allows 1.5 to
// either side.
const real kStraightBand = real(0.15);
// A stroke shorter on screen than this many pixels outlines nothing.
const real kShortestOutlinePixels = 10;
// Far above the rounding of a projection, far below any distance between drawn points.
const real kExtentSlack = real(1e-5);

// The point of the chord nearest to p; p itself where the chord's parameter is not finite.
Vec2 NearestOnChord(const Vec2& p, const Vec2& a, const Vec2& b)
{
    const Vec2 chord = b - a;
    // The parameter is 0 at a and 1 at b. With a = (0, 0), b = (4, 0) and p = (1, 3) it is 4 / 16
    // = 0.25, which gives the point (1, 0).
    const real t = math::Dot(p - a, chord) / chord.SqrLength();
    // Equal ends make this 0 / 0; returning p then gives the caller a distance of zero.
    if (!math::IsFinite(t))
        return p;
    // Clamped to the ends, so a stroke that overshoots its chord is measured from the end point
    // and not from the endless line.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    return a + t * chord;
}

// A segment's extent along the chord.
struct Extent
{
    real min;
    real max;
    // The index of the segment's first point, kept because sorting loses the drawing order.
    size_t segment;
};

// Whether two segments of the polyline that are not neighbours cross. Segments the side test
// takes for crossing share a point, so only those whose extents along the chord overlap are
// tested, in a sweep along it; the extents are widened to stay clear of rounding.
bool CrossesItself(const Line& stroke, const Vec2& along)
{
    // The size is unsigned, so an empty stroke minus one would wrap to a huge count.
    const size_t segments = stroke.size() < 2 ? 0 : stroke.size() - 1;
    std::vector<Extent> extents;
    extents.reserve(segments);
    real slack = 0;
    for (size_t i = 0; i < segments; ++i)
    {
        const real a = math::Dot(stroke[i], along);
        const real b = math::Dot(stroke[i + 1], along);
        extents.push_back({std::min(a, b), std::max(a, b), i});
        // Rounding grows with the size of the coordinates, so the slack follows the largest
        // projection: 200 gives 0.002.
        slack = std::max(slack, std::max(std::fabs(a), std::fabs(b)));
    }
    slack *= kExtentSlack;
    // With the lower ends in order, the inner loop can stop at the first extent that begins past
    // the current one; those after it begin no earlier.
    std::sort(extents.begin(), extents.end(),
              [](const Extent& x, const Extent& y) { return x.min < y.min; });
    for (size_t k = 0; k < extents.size(); ++k)
        for (size_t m = k + 1; m < extents.size() && extents[m].min <= extents[k].max + slack; ++m)
        {
            // The sweep meets segments in order along the chord, so their drawing order is
            // restored before the neighbour test.
            const size_t i = std::min(extents[k].segment, extents[m].segment);
            const size_t j = std::max(extents[k].segment, extents[m].segment);
            // Neighbours share a point and would count as crossing: segments 3 and 4 are skipped,
            // 3 and 5 are tested.
            if (j >= i + 2 &&
                geom::SegmentsCross(stroke[i], stroke[i + 1], stroke[j], stroke[j + 1]))
                return true;
        }
    return false;
}

// The struck entities that pass the filter, each tested on its own: one that fails to answer
// is reported and left out. Whether a selected one was among them.
bool CollectStruck(const Line& stroke, Group& struck)
{
    const Scene& scene = *Scene::GetInstance();
    const physics::PolygonMesh::SegmentList segments = AbstractSketchTool::StrokeSegments(stroke);
    bool selectedStruck = false;
    for (const EntityPtr& entity : scene.m_entityList)
    {
        if (!scene.PassesFilter(entity))
            continue;
        try
        {
            if (!entity->IntersectsLines(segments))
                continue;
            struck.Add(entity);
            // Only noted here; the caller adds the rest of the selection once the loop is done.
            if (scene.m_selection->m_entities.find(entity) != scene.m_selection->m_entities.end())
                selectedStruck = true;
        }
        catch (const std::exception& e)
        {
            util::ReportException(
                e, util::Where(
                       "app/tools/AbstractSketchTool", __LINE__,
                       "static bool app::AbstractSketchTool::TestEraseLine(const app::Line&)"));
            logging::Log(logging::LOG_DETAIL,
                         "PolyTool::TestEraseLine, ErasedBy: " + util::String(e.what()));
        }
    }
    return selectedStruck;
}

// A plane is erased only when nothing else is.
void DropPlanesUnlessAlone(Group& group)
{
    if (group.m_entities.size() < 2)
        return;
    // Gathered first, because removing from the group while walking it would upset the iteration.
    // Two planes struck with nothing else are both dropped, which leaves the group empty.
    std::vector<EntityPtr> planes;
    for (const EntityPtr& entity : group.m_entities)
        if (dynamic_cast<const PlaneEntity*>(entity.Get()))
            planes.push_back(entity);
    for (const EntityPtr& plane : planes)
        group.Remove(plane);
}

// The before-state back after a failed edit; its own failures are only noted, so that the
// edit's error is the one that passes on.
void PutBack(const SnapshotPtr& before)
{
    try
    {
        before->Restore();
    }
    catch (const std::exception& e)
    {
        util::ReportSwallowed(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownSwallowed(WHERE);
    }
}

} // namespace

AbstractSketchTool::AbstractSketchTool() = default;

AbstractSketchTool::~AbstractSketchTool() = default;

// The band test looks only at distances, so a stroke that loops within the band passes it; the
// crossing test then catches the loop.
bool AbstractSketchTool::IsStraightLine(const Line& stroke) const
{
    if (stroke.empty())
        return false;
    const Vec2 a = stroke.front();
    const Vec2 b = stroke.back();
    const real chord = (b - a).Length();
    // A stroke that ends where it began has no direction and is never straight. This also guards
    // the division in the last line.
    if (chord < kShortestChord)
        return false;
    const real band = kStraightBand * chord;
    for (const Vec2& p : stroke)
        if ((p - NearestOnChord(p, a, b)).Length() > band)
            return false;
    return !CrossesItself(stroke, (b - a) / chord);
}

physics::PolygonPtr AbstractSketchTool::MakePolygonFromStroke(const Line& stroke) const
{
    if (stroke.size() < 3)
        return physics::PolygonPtr();
    // The pixel size turns the limit into world units, so the same stroke may pass when zoomed in
    // and fail when zoomed out. At 0.02 units a pixel the limit is 0.2.
    if (StrokeLength(stroke) < kShortestOutlinePixels * GetShell().GetPixelSize())
        return physics::PolygonPtr();
    math::Vec2List outline;
    if (!FixSelfIntersection(stroke, outline))
        outline = stroke;
    // Checked again, because the outline may hold fewer points than the stroke did.
    if (outline.size() < 3)
        return physics::PolygonPtr();
    return MakePolygon(geom::SurfaceList{outline});
}

bool AbstractSketchTool::TestEraseLine(const Line& stroke)
{
    Scene& scene = *Scene::GetInstance();
    const GroupPtr doomed(new Group(util::String()));
    if (CollectStruck(stroke, *doomed))
        doomed->AddGroup(scene.m_selection);
    // Done after the selection has joined, so that a plane that came in with the selection is
    // spared as well.
    DropPlanesUnlessAlone(*doomed);
    // The group can be empty here although the stroke struck something, namely several planes; no
    // undo step is made then.
    if (doomed->IsEmpty())
        return false;
    Undoer::GetInstance()->Do(ActionPtr(new EraseEntities("UndoErase", doomed)));
    return true;
}

physics::PolygonMesh::SegmentList AbstractSketchTool::StrokeSegments(const Line& stroke)
{
    physics::PolygonMesh::SegmentList segments;
    // Starting at the second point lets an empty stroke or a single point give no segments.
    for (size_t i = 1; i < stroke.size(); ++i)
        segments.push_back({stroke[i - 1], stroke[i]});
    return segments;
}

real AbstractSketchTool::StrokeLength(const Line& stroke)
{
    real length = 0;
    for (size_t i = 1; i < stroke.size(); ++i)
        length += (stroke[i] - stroke[i - 1]).Length();
    return length;
}

bool AbstractSketchTool::BeginStroke(const input::DragEvent& event, Line& stroke,
                                     const StrokeRules& rules)
{
    if (event.handled || event.key != input::Key::MOUSE_LEFT)
        return false;
    SetDrag(true);
    event.SetHandled(true);
    stroke.clear();
    stroke.push_back(ToWorld(event.start, rules));
    return true;
}

void AbstractSketchTool::ExtendStroke(const input::DragEvent& event, Line& stroke,
                                      const StrokeRules& rules)
{
    // Nothing is gathered while Shift is held, so the next point taken makes one straight edge
    // from the last one.
    if (!IsDragging() || event.shift)
        return;
    OfferPoint(stroke, ToWorld(event.position, rules), rules);
    event.SetHandled(true);
}

void AbstractSketchTool::StrokeKey(const input::KeyEvent& event, Line& stroke,
                                   const StrokeRules& rules)
{
    Tool::OnKey(event);
    // Tested after the base has seen the key, since that may have cancelled the drag.
    if (event.handled || event.pressed || !IsDragging())
        return;
    if (event.key == kRightShift || event.key == kLeftShift)
        OfferPoint(stroke, ToWorld(event.mousePos, rules), rules);
}

void AbstractSketchTool::EndStroke(const input::DragEvent& event, Line& stroke,
                                   const StrokeRules& rules, const std::function<void()>& finish)
{
    if (event.handled || event.key != input::Key::MOUSE_LEFT || !IsDragging())
        return;
    // The end point obeys the spacing too: a release close to a lone start point adds nothing, and
    // the finishing call is not made.
    OfferPoint(stroke, ToWorld(event.position, rules), rules);
    // A failed finish must not leave a stale stroke on screen.
    struct Over
    {
        AbstractSketchTool& tool;
        Line& stroke;
        ~Over()
        {
            stroke.clear();
            tool.SetDrag(false);
        }
    } over{*this, stroke};
    // The guard above acts only on leaving, so the finishing call still sees the full stroke and
    // the drag flag set.
    if (stroke.size() >= 2)
        finish();
    event.SetHandled(true);
}

void AbstractSketchTool::DrawStroke(const Line& stroke, const math::Vec4& color,
                                    const StrokeRules& rules)
{
    const rendering::KeepColor keepColor;
    rendering::Renderer::GetInstance()->SetColor(color);
    // A copy, so that the live point never becomes part of the real stroke.
    Line points = stroke;
    Shell& shell = GetShell();
    const Vec2 pointer = rules.snap ? shell.GetSnappedMousePos() : shell.GetMousePos();
    // The spacing is not applied here, so the live edge reaches the pointer even where a point
    // would not be taken yet.
    if (!rules.refuseEqual || points.empty() || pointer != points.back())
        points.push_back(pointer);
    DrawOpenLine(points);
}

physics::PolygonPtr AbstractSketchTool::MakePolygon(const geom::SurfaceList& surfaces)
{
    Vec2 offset;
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(surfaces, 0, &offset);
    return physics::PolygonPtr(new physics::Polygon(mesh, offset));
}

bool AbstractSketchTool::SelectInside(const physics::Polygon& polygon)
{
    // With the setting off the scene is not asked at all, and the selection stays as it is.
    return GetSettings().IsDrawSelectAllowed() && Scene::GetInstance()->GetEntitiesInside(polygon);
}

void AbstractSketchTool::AddPolygonBody(const physics::PolygonPtr& polygon)
{
    // Capturing by reference is sound because RecordEdit runs the edit before it returns.
    RecordEdit("UndoPolygon", [&polygon] { PlacePolygonBody(polygon); });
}

void AbstractSketchTool::PlacePolygonBody(const physics::PolygonPtr& polygon)
{
    if (Defaults::GetInstance()->GetGlueToWorld())
        physics::Simulation::GetInstance()->GetWorldBody()->AddGeom(polygon);
    Scene::GetInstance()->AddEntity(EntityPtr(new PolyEntity(polygon)));
}

void AbstractSketchTool::RecordEdit(const util::String& undoKey, const std::function<void()>& edit)
{
    // Taken outside the try: if the snapshot itself fails, nothing has been changed and there is
    // nothing to put back.
    const SnapshotPtr before(new Snapshot);
    try
    {
        edit();
        // Inside the try, so that an edit whose undo step cannot be stored is taken back too.
        Undoer::GetInstance()->PushSnapshot(before, undoKey);
    }
    catch (...)
    {
        PutBack(before);
        throw;
    }
}

Vec2 AbstractSketchTool::ToWorld(const Vec2& guiPoint, const StrokeRules& rules)
{
    const Vec2 world = Scene::GetInstance()->GetCamera().GUIToWorld(guiPoint);
    return rules.snap ? GetShell().GetGrid().Snap(world) : world;
}

void AbstractSketchTool::OfferPoint(Line& stroke, const Vec2& point, const StrokeRules& rules)
{
    // The first point has nothing to be compared with and is always taken.
    if (!stroke.empty())
    {
        Shell& shell = GetShell();
        const real spacing = GetSettings().GetMinPointDist() * shell.GetCentimeter();
        if ((point - stroke.back()).Length() < spacing)
            return;
        // Matters only where the spacing is zero or less, since an equal point lies at distance
        // zero and fails any positive spacing above.
        if (rules.refuseEqual && point == stroke.back())
            return;
    }
    stroke.push_back(point);
}

} // namespace app
