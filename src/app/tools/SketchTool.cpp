/*
 * Collects a stroke while the pointer drags and, when it ends, reads it as a command on the scene.
 * AnalyzeDrawing tries the readings in a fixed order: one crossing with the previous stroke, a
 * straight erasing line, a spring, then a closed polygon, which CreatePolygon turns into a
 * selection, a hinge or a body. A stroke that fits none is kept for two seconds as the previous
 * stroke, so that the next can cross or continue it. The edits made here open a ToolEdit before
 * the scene changes and call Record last.
 */
#include "app/tools/SketchTool.h"

#include "app/base/Settings.h"
#include "app/entities/DrawLine.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/StrokeCrossing.h"
#include "app/tools/ToolEdit.h"
#include "input/Events.h"
#include "logging/Log.h"
#include "math/Mat2D.h"
#include "math/OBB2D.h"
#include "physics/Simulation.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"
#include "physics/mesh/PolygonManager.h"
#include "rendering/Renderer.h"
#include "script/TypedAttributes.h"
#include "util/Assert.h"
#include "util/Time.h"

#include <algorithm>
#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

// Points as the camera gives them: no snap, and a point equal to the last one is taken.
constexpr AbstractSketchTool::StrokeRules kSketchRules = {false, false};
// How long the previous stroke lasts, in seconds.
const double kLastStrokeLife = 2;
const math::Vec4 kLiveStrokeColor(0.85f, 1, 0.85f, 1);

// The X: the shorter stroke at least this share of the longer; the joint's size by the
// strokes' mean length.
const real kFixateLengthRatio = real(0.5);
// The mean is the geometric one: strokes 1 and 2 long give 0.7 * sqrt(2), a joint of about 0.99.
const real kFixateSizeFactor = real(0.7);

// The zigzag: at least so many points, its box no longer than its ends' distance by more
// than the slack, and between these shares of it wide.
const size_t kSpringPoints = 5;
const real kShortestSpring = real(1e-7);
const real kSpringLengthSlack = real(1.05);
const real kSpringNarrowest = real(0.15);
// With ends 2 apart the box may be at most 2.1 long and must be 0.3 to 1 wide.
const real kSpringWidest = real(0.5);

// The small circle: at most this share of the body's area, every vertex within this factor
// of the radius of a circle of its area.
const real kHingeAreaShare = real(0.5);
const real kHingeRoundness = real(1.8);

const char* const kFixatePlace = "bool app::SketchTool::TestFixate()";

physics::GeomPtr WorldGeom()
{
    return physics::GeomPtr(physics::Simulation::GetInstance()->GetWorldGeom().Get());
}

// Whether an end of the joint on the background lies inside the polygon.
bool IsPinnedInside(const JointEntity& joint, const physics::Polygon& polygon)
{
    const physics::GeomPtr world = WorldGeom();
    for (int end = 0; end < 2; ++end)
        if (joint.m_geoms[end] == world && polygon.IsInside(joint.m_worldPos[end]))
            return true;
    return false;
}

// The joint's background ends inside the polygon go onto it at the same world point.
void MoveOnto(JointEntity& joint, const physics::PolygonPtr& polygon)
{
    const physics::GeomPtr world = WorldGeom();
    const physics::GeomPtr shape(polygon.Get());
    for (int end = 0; end < 2; ++end)
        if (joint.m_geoms[end] == world && polygon->IsInside(joint.m_worldPos[end]))
        {
            // The world position stays as it was and only the local one is recomputed in the
            // polygon's frame, so the joint doesn't jump when its end changes shape.
            joint.m_geoms[end] = shape;
            joint.m_localPos[end] =
                math::TransformPoint(polygon->GetWorldTransformInv(), joint.m_worldPos[end]);
        }
    joint.UpdateWorldPos();
    joint.Reconnect();
}

// Whether each end of the spring hangs on the topmost shape under its point, and the two
// differ: a zigzag inside one box, whose second end the finder moves to the background, or
// one over empty background, is no spring.
bool JoinsShapesUnderEnds(const JointEntity& spring, const Vec2& p0, const Vec2& p1)
{
    const Scene& scene = *Scene::GetInstance();
    // The null checks come first because GetGeomAt may itself find nothing, and two nulls would
    // otherwise compare equal.
    return spring.m_geoms[0] && spring.m_geoms[1] && spring.m_geoms[0] != spring.m_geoms[1] &&
           spring.m_geoms[0] == scene.GetGeomAt(p0, math::REAL_INFINITY) &&
           spring.m_geoms[1] == scene.GetGeomAt(p1, math::REAL_INFINITY);
}

bool OnlyValidContours(const geom::SurfaceList& surfaces)
{
    // No contours at all count as invalid too, since MakeRepairedMesh needs at least one to build
    // from.
    if (surfaces.empty())
        return false;
    for (const math::Vec2List& contour : surfaces)
        if (contour.size() < 3)
            return false;
    return true;
}

bool ComesBefore(const StrokeCrossing& x, const StrokeCrossing& y)
{
    // Orders crossings along the first line given to FindStrokeCrossings: by edge, then by the
    // place on that edge, so edge 2 at 0.9 comes before edge 3 at 0.1.
    return x.onA.edge < y.onA.edge || (x.onA.edge == y.onA.edge && x.onA.t < y.onA.t);
}

// The later contours that lie wholly inside those kept before them.
geom::SurfaceList KeepEnclosedHoles(const geom::SurfaceList& surfaces)
{
    // The first contour is kept untested, so the list must not be empty.
    geom::SurfaceList kept(1, surfaces.front());
    for (size_t i = 1; i < surfaces.size(); ++i)
        if (geom::AllPointsInSurface(kept, surfaces[i]))
            kept.push_back(surfaces[i]);
    return kept;
}

} // namespace

SketchTool::SketchTool() : m_lastStrokeTime(util::GetTime()) {}

SketchTool::~SketchTool() = default;

void SketchTool::OnKey(const input::KeyEvent& event)
{
    StrokeKey(event, m_stroke, kSketchRules);
}

void SketchTool::OnDragStart(const input::DragEvent& event)
{
    const Scene& scene = *Scene::GetInstance();
    // On selected water no stroke is begun, which leaves that drag to whatever moves the
    // selection.
    if (scene.IsSelectedWaterAt(scene.GetCamera().GUIToWorld(event.start)))
        return;
    BeginStroke(event, m_stroke, kSketchRules);
}

void SketchTool::OnDrag(const input::DragEvent& event)
{
    ExtendStroke(event, m_stroke, kSketchRules);
}

void SketchTool::OnDragEnd(const input::DragEvent& event)
{
    EndStroke(event, m_stroke, kSketchRules, [this] { AnalyzeDrawing(); });
}

void SketchTool::Update(math::real)
{
    if (util::GetTime() - m_lastStrokeTime > kLastStrokeLife)
        m_lastStroke.clear();
}

void SketchTool::Draw(const DrawInfo&)
{
    const double age = util::GetTime() - m_lastStrokeTime;
    if (m_lastStroke.size() >= 2 && age < kLastStrokeLife)
    {
        const rendering::KeepColor keepColor;
        // The stroke fades from opaque to clear over its life: the alpha is 0.5 after one second
        // and reaches 0 at two, where the age test above stops the drawing.
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 0, 0, float(1 - 0.5 * age)));
        DrawOpenLine(m_lastStroke);
    }
    if (IsDragging())
        DrawStroke(m_stroke, kLiveStrokeColor, kSketchRules);
}

void SketchTool::Cancel()
{
    AbstractSketchTool::Cancel();
    m_stroke.clear();
    m_lastStroke.clear();
}

void SketchTool::SetLastStroke(const Line& stroke)
{
    m_lastStroke = stroke;
    m_lastStrokeTime = util::GetTime();
}

void SketchTool::AnalyzeDrawing()
{
    if (m_stroke.size() < 2)
    {
        m_stroke.clear();
        return;
    }
    // A restore after a failure cancels the tool, which empties both strokes.
    const Line stroke = m_stroke;
    // The copies also matter for the splice below: TestFixate works on the members, and when it
    // fails they may already be empty.
    const Line last = m_lastStroke;
    const bool straight = IsStraightLine(stroke);
    if (last.size() >= 2)
    {
        const StrokeCrossingList crossings = FindStrokeCrossings(last, stroke);
        // Exactly one crossing ties the two strokes together. With none or several the new stroke
        // is read alone, as if there were no previous one.
        if (crossings.size() == 1)
        {
            if (straight && TestFixate())
                m_lastStroke.clear();
            else
                SetLastStroke(SpliceStrokes(last, stroke, crossings.front()));
            return;
        }
    }
    if (straight)
    {
        if (TestEraseLine(stroke))
            m_lastStroke.clear();
        else
            SetLastStroke(stroke);
        return;
    }
    if (TestSpring())
        return;
    const physics::PolygonPtr polygon = MakePolygonFromStroke(stroke);
    if (!polygon)
    {
        SetLastStroke(stroke);
        return;
    }
    m_lastStroke.clear();
    CreatePolygon(polygon);
}

bool SketchTool::TestFixate()
{
    const real lengthA = StrokeLength(m_lastStroke);
    const real lengthB = StrokeLength(m_stroke);
    // The test is negated so that NaN fails as well: two strokes of zero length give 0 / 0.
    // Lengths 3 and 5 give 0.6 and pass, 2 and 5 give 0.4 and don't.
    if (!(std::min(lengthA, lengthB) / std::max(lengthA, lengthB) >= kFixateLengthRatio))
        return false;
    const StrokeCrossingList crossings = FindStrokeCrossings(m_lastStroke, m_stroke);
    if (crossings.size() != 1 || !math::IsFinite(crossings.front().point))
        return false;
    const Vec2 x = crossings.front().point;
    Scene& scene = *Scene::GetInstance();
    // A crossing over the background has no body to fix, so the strokes are spliced by the caller
    // instead.
    if (scene.GetGeomAt(x, math::REAL_INFINITY) == WorldGeom())
        return false;
    // The before-state comes first: attaching already welds the two bodies into one.
    try
    {
        ToolEdit edit;
        const JointEntityPtr joint(
            new FixJointEntity(kFixateSizeFactor * std::sqrt(lengthA * lengthB)));
        joint->AttachToGeoms(x, x);
        scene.AddEntity(joint);
        edit.Record("UndoFixate");
        return true;
    }
    catch (const std::exception& e)
    {
        util::ReportSwallowed(e, util::Where("app/tools/SketchTool", __LINE__, kFixatePlace));
    }
    catch (...)
    {
        util::ReportUnknownSwallowed(util::Where("app/tools/SketchTool", __LINE__, kFixatePlace));
    }
    return false;
}

bool SketchTool::TestSpring()
{
    if (m_stroke.size() < kSpringPoints)
        return false;
    const Vec2 p0 = m_stroke.front();
    const Vec2 p1 = m_stroke.back();
    const real length = (p1 - p0).Length();
    // Ends that meet give no axis and a spring of no length.
    if (length < kShortestSpring)
        return false;
    // The box is aligned with the line between the ends, so its x extent runs along the spring and
    // its y extent across the zigzag, however the stroke is turned on screen.
    const math::OBB2D box =
        math::OBB2D::FromAxis(m_stroke.data(), m_stroke.size(), (p1 - p0) / length);
    const real along = 2 * box.halfExtents.x;
    const real across = 2 * box.halfExtents.y;
    if (along > kSpringLengthSlack * length || across < kSpringNarrowest * length ||
        across > kSpringWidest * length)
        return false;
    // The spring is attached before it joins the scene, because only the attached ends tell
    // whether it links two shapes. A rejected one is dropped without any edit having begun.
    const util::SharedPtr<SpringEntity> spring(new SpringEntity(across));
    spring->AttachToGeoms(p0, p1);
    if (!JoinsShapesUnderEnds(*spring, p0, p1))
        return false;
    spring->SetLength(length);
    spring->GetLengthAttrib()->SetDefaultValue(length);
    ToolEdit edit;
    Scene::GetInstance()->AddEntity(spring);
    edit.Record("UndoSpring");
    return true;
}

// The order decides what a closed shape means: things inside it are selected first, then a small
// circle becomes a hinge, and the rest becomes a body. Joints pinned inside rule out the hinge, as
// the new body is to carry them. With the setting off, pinned stays empty and no joint is moved.
void SketchTool::CreatePolygon(const physics::PolygonPtr& polygon)
{
    std::vector<JointEntityPtr> pinned;
    if (GetSettings().IsDrawSelectAllowed() && SelectEnclosed(*polygon, pinned))
        return;
    if (pinned.empty() && TestHinge(polygon))
        return;
    MakePolygonBody(polygon, pinned);
}

// Returns true when something was selected. A joint pinned to the background inside the polygon
// goes into pinned and doesn't count as a find by itself: a shape round such a hinge alone returns
// false and becomes a body holding it, while a shape round the hinge and a box selects both.
bool SketchTool::SelectEnclosed(const physics::Polygon& polygon,
                                std::vector<JointEntityPtr>& pinned)
{
    Scene& scene = *Scene::GetInstance();
    const GroupPtr enclosed(new Group(util::String()));
    bool found = false;
    for (const EntityPtr& entity : scene.m_entityList)
    {
        if (!scene.PassesFilter(entity))
            continue;
        bool moves = false;
        // Once something is found the result is a selection and pinned goes unused, so no more
        // joints are gathered.
        if (!found)
            if (JointEntity* joint = dynamic_cast<JointEntity*>(entity.Get()))
                if (IsPinnedInside(*joint, polygon))
                {
                    pinned.push_back(JointEntityPtr(joint));
                    moves = true;
                }
        if (!entity->IsInsideShape(polygon))
            continue;
        enclosed->Add(entity);
        found = found || !moves;
    }
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
        if (polygon.IsInside(particle->m_pos))
        {
            enclosed->AddParticle(particle);
            found = true;
        }
    // The group is built beside the scene, so when nothing counts as found the current selection
    // stays untouched.
    if (found)
        scene.Select(enclosed);
    return found;
}

void SketchTool::MakePolygonBody(const physics::PolygonPtr& polygon,
                                 const std::vector<JointEntityPtr>& pinned)
{
    Scene& scene = *Scene::GetInstance();
    // The edit opens before the joints are moved, so the state before it still has them on the
    // background.
    ToolEdit edit;
    const GroupPtr moved(new Group(util::String()));
    for (const JointEntityPtr& joint : pinned)
    {
        moved->Add(joint);
        MoveOnto(*joint, polygon);
    }
    try
    {
        PlacePolygonBody(polygon);
        // Raised after the body is placed, since the new body would otherwise cover the joints it
        // took over.
        scene.BringToFront(moved);
        edit.Record("UndoPolygon");
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_WARNING,
                     util::String("Error while creating polygon: ") + e.what());
    }
}

// Takes the polygon as a hinge when it is small and round enough and its origin lies on a body.
// False, also after an exception, lets CreatePolygon go on to make a body of it.
bool SketchTool::TestHinge(const physics::PolygonPtr& polygon)
{
    Scene& scene = *Scene::GetInstance();
    const physics::Transform& placement = polygon->GetWorldTransform();
    const Vec2 center(placement.tx, placement.ty);
    const EntityPtr entity = scene.GetEntityAt(center, true);
    const FiniteGeomEntity* body = dynamic_cast<const FiniteGeomEntity*>(entity.Get());
    if (!body)
        return false;
    const real area = polygon->Area();
    // On a body of area 10 the circle may cover at most 5; a larger one is taken as a shape of its
    // own.
    if (area > kHingeAreaShare * body->GetGeom()->Area())
        return false;
    const real radius = std::sqrt(area / real(M_PI));
    for (const Vec2& vertex : polygon->GetWorldVertices())
    {
        const real distance = (vertex - center).Length();
        if (distance < radius / kHingeRoundness || distance > kHingeRoundness * radius)
            return false;
    }
    try
    {
        ToolEdit edit;
        // The size passed is the diameter of the circle with the polygon's area, so the hinge
        // comes out about as large as it was drawn.
        const JointEntityPtr hinge(new HingeEntity(2 * radius));
        hinge->AttachToGeoms(center, center);
        scene.AddEntity(hinge);
        edit.Record("UndoHinge");
        return true;
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_WARNING, util::String("Error while creating hinge: ") + e.what());
    }
    return false;
}

// Redraws part of one contour of the entity along the stroke. The contours are tried in turn and
// the first that the stroke crosses at least twice is changed; the others keep their form.
bool SketchTool::TestAdjust(const FiniteGeomEntityPtr& entity, const Line& stroke)
{
    geom::SurfaceList surfaces;
    entity->GetWorldSurfaces(surfaces);
    bool adjusted = false;
    for (size_t i = 0; i < surfaces.size() && !adjusted; ++i)
    {
        math::Vec2List contour;
        adjusted = AdjustOutline(surfaces[i], stroke, contour);
        if (adjusted)
            surfaces[i] = contour;
    }
    if (!adjusted)
        return false;
    Vec2 offset;
    // A changed outline can leave a hole partly or wholly outside, so such holes are dropped
    // first. The mesh is made before the edit opens, so a null mesh leaves the scene as it was.
    const physics::PolygonMeshPtr mesh = MakeRepairedMesh(KeepEnclosedHoles(surfaces), &offset);
    if (!mesh)
        return false;
    ToolEdit edit;
    const GeomEntityPtr replacement(
        new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
    Scene::GetInstance()->ReplaceGeom(entity, {replacement});
    edit.Record("UndoSketchAdjust");
    return true;
}

// Replaces the shorter way round the contour between the outermost crossings by the stroke's part
// between them. On a contour 4 long, crossings at 0.5 and 1.5 span 1, so that stretch is replaced;
// at 0.5 and 3.5 they span 3, so the middle is kept and the stretch through the start point is
// replaced.
bool SketchTool::AdjustOutline(const math::Vec2List& contour, const Line& stroke,
                               math::Vec2List& adjusted)
{
    if (contour.empty())
        return false;
    // The first point is repeated at the end so that the closing edge can be crossed too.
    math::Vec2List closed = contour;
    closed.push_back(contour.front());
    StrokeCrossingList crossings = FindStrokeCrossings(closed, stroke);
    if (crossings.size() < 2)
        return false;
    std::sort(crossings.begin(), crossings.end(), ComesBefore);
    const StrokeCrossing& first = crossings.front();
    const StrokeCrossing& last = crossings.back();
    const real span =
        geom::CalcLineDistance(closed, last.onA) - geom::CalcLineDistance(closed, first.onA);
    adjusted.clear();
    if (span >= StrokeLength(closed) / 2)
    {
        geom::ExtractSegment(adjusted, closed, first.onA, last.onA);
        // The stroke is followed from the last crossing back to the first, whichever way it was
        // drawn, so the outline runs on from where the contour's part stopped.
        geom::ExtractSegment(adjusted, stroke, last.onB, first.onB);
        return true;
    }
    geom::ExtractSegment(adjusted, closed, geom::LinePos(0, 0), first.onA);
    geom::ExtractSegment(adjusted, stroke, first.onB, last.onB);
    // Up to the repeated first point, which closes the contour without being in it.
    geom::ExtractSegment(adjusted, closed, last.onA, geom::LinePos(closed.size() - 1, 0));
    return true;
}

// Builds the mesh from the repaired contours when the repair gives usable ones, else from those
// passed in, which must not be empty and need three points or more each. The offset receives the
// place where the caller has to put the mesh.
physics::PolygonMeshPtr SketchTool::MakeRepairedMesh(const geom::SurfaceList& surfaces,
                                                     Vec2* offset)
{
    geom::SurfaceList repaired;
    const geom::SurfaceList* chosen = &surfaces;
    if (geom::FixSelfIntersection(surfaces, repaired))
    {
        if (OnlyValidContours(repaired))
            chosen = &repaired;
        else
            logging::Log(logging::LOG_WARNING, "FixSelfIntersection produced bad polygon");
    }
    CODE_ASSERT(!chosen->empty());
    for (const math::Vec2List& contour : *chosen)
        CODE_ASSERT(contour.size() > 2);
    return physics::PolygonManager::GetInstance()->Create(*chosen, 0, offset);
}

} // namespace app
