/*
 * Gathers a freehand stroke through the base class's stroke functions and acts on it once, at the
 * release, in CalcAndCut. That first works out the pieces of each body and the joints crossed
 * without changing the scene, then applies them all in one recorded edit. Only when the stroke
 * divides no body and crosses no joint does a closed one go on to select what it encloses or,
 * failing that, to become a body. Failures on the way are logged, and a body that cannot be
 * divided is left as it is.
 */
#include "app/tools/CutTool.h"

#include "app/entities/DrawInfo.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/scene/CSG.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "physics/body/Polygon.h"
#include "rendering/Renderer.h"
#include "util/Exception.h"
#include "util/Profiler2.h"

#include <vector>

namespace app
{

namespace
{

// A body the stroke divides, with the polygons of its pieces in order.
struct BodyCut
{
    util::SharedPtr<FiniteGeomEntity> body;
    std::vector<physics::PolygonPtr> pieces;
};

// The springs and hinges that pass the filter and that the stroke crosses.
EntityList FindCrossedJoints(const physics::PolygonMesh::SegmentList& segments)
{
    const Scene& scene = *Scene::GetInstance();
    EntityList joints;
    // The joints are only collected here; ApplyCut removes them later from its own list, so this
    // loop never runs over a list that is changing.
    for (const EntityPtr& entity : scene.m_entityList)
    {
        const bool cuttable = dynamic_cast<const SpringEntity*>(entity.Get()) ||
                              dynamic_cast<const HingeEntity*>(entity.Get());
        if (cuttable && scene.PassesFilter(entity) && entity->IntersectsLines(segments))
            joints.push_back(entity);
    }
    return joints;
}

// The pieces in the places of their bodies, and the crossed joints gone. The entities made
// for the pieces are kept in made.
void ApplyCut(const std::vector<BodyCut>& cuts, const EntityList& joints,
              std::vector<GeomEntityPtr>& made)
{
    Scene& scene = *Scene::GetInstance();
    for (const BodyCut& cut : cuts)
    {
        std::vector<GeomEntityPtr> pieces;
        for (const physics::PolygonPtr& piece : cut.pieces)
            pieces.push_back(GeomEntityPtr(new PolyEntity(piece)));
        // Noted before the replacement, not after: if ReplaceGeom throws, the caller still knows
        // these pieces and can release them.
        made.insert(made.end(), pieces.begin(), pieces.end());
        scene.ReplaceGeom(cut.body, pieces);
    }
    for (const EntityPtr& joint : joints)
        scene.RemoveEntity(joint);
}

// A replacement that failed halfway leaves its pieces outside the scene on the bodies it
// gave them, which would keep each other alive.
void ReleaseStrayPieces(const std::vector<GeomEntityPtr>& made)
{
    const Scene& scene = *Scene::GetInstance();
    // Pieces that the scene holds are left alone; only those outside it are taken out of the
    // simulation.
    for (const GeomEntityPtr& piece : made)
        if (!scene.HasEntity(piece))
            piece->RemoveFromSimulation();
}

} // namespace

CutTool::CutTool() = default;

CutTool::~CutTool() = default;

void CutTool::OnKey(const input::KeyEvent& event)
{
    StrokeKey(event, m_stroke, kSnappedRules);
}

void CutTool::OnDragStart(const input::DragEvent& event)
{
    BeginStroke(event, m_stroke, kSnappedRules);
}

void CutTool::OnDrag(const input::DragEvent& event)
{
    ExtendStroke(event, m_stroke, kSnappedRules);
}

void CutTool::OnDragEnd(const input::DragEvent& event)
{
    EndStroke(event, m_stroke, kSnappedRules, [this] { CalcAndCut(); });
}

void CutTool::Draw(const DrawInfo& info)
{
    if (!IsDragging())
        return;
    // The contrast colour supplies only red, green and blue; the opacity is that of the renderer's
    // current colour.
    const float alpha = rendering::Renderer::GetInstance()->GetColor().w;
    DrawStroke(m_stroke,
               math::Vec4(info.contrastColor.x, info.contrastColor.y, info.contrastColor.z, alpha),
               kSnappedRules);
}

void CutTool::Cancel()
{
    AbstractSketchTool::Cancel();
    m_stroke.clear();
}

void CutTool::CalcAndCut()
{
    // A restore after a failure cancels the tool, which empties its stroke.
    const Line stroke = m_stroke;
    const physics::PolygonPtr polygon = MakePolygonFromStroke(stroke);
    const bool closed = bool(polygon);
    // A closed stroke cuts along the outline of the polygon made from it, in world coordinates, an
    // open one along its own points. The joints below are tested against the stroke itself in both
    // cases.
    const Line line = closed ? polygon->GetWorldVertices() : stroke;
    Scene& scene = *Scene::GetInstance();
    FiniteGeomEntList bodies;
    scene.FindGeomsCrossingLine(line, bodies, SEARCH_SELECTED_ELSE_ALL);

    // Every cut is computed before any is applied, so the geometry of one body is read while the
    // others are still whole.
    std::vector<BodyCut> cuts;
    for (const util::SharedPtr<FiniteGeomEntity>& body : bodies)
    {
        PROFILE2_SECTION("Cut::CalcAndCut");
        BodyCut cut{body, {}};
        // A cut that returns false is dropped here, along with any pieces it had already gathered.
        if (CutBody(*body, line, closed, cut.pieces))
            cuts.push_back(cut);
    }
    const EntityList joints = FindCrossedJoints(StrokeSegments(stroke));

    if (!cuts.empty() || !joints.empty())
    {
        PROFILE2_SECTION("Cut::Apply");
        std::vector<GeomEntityPtr> made;
        try
        {
            // made lives outside the edit, so that the handler below can still reach the pieces
            // after a throw.
            RecordEdit("UndoCut", [&cuts, &joints, &made] { ApplyCut(cuts, joints, made); });
        }
        catch (const std::exception& e)
        {
            ReleaseStrayPieces(made);
            logging::Log(logging::LOG_WARNING, "CutTool failed: " + util::String(e.what()));
        }
        // Reached after a failed edit too, so a stroke that met something to cut never falls
        // through to selecting or to making a body.
        return;
    }
    // Selecting comes first: a closed stroke becomes a body only when SelectInside reports false.
    if (!closed || SelectInside(*polygon))
        return;
    try
    {
        AddPolygonBody(polygon);
    }
    catch (const Exception& e)
    {
        logging::Log(logging::LOG_WARNING, "Failed to create polygon - " + util::String(e.what()));
    }
}

bool CutTool::CutBody(const FiniteGeomEntity& body, const Line& line, bool closed,
                      std::vector<physics::PolygonPtr>& pieces) const
{
    try
    {
        geom::SurfaceList surfaces;
        body.GetWorldSurfaces(surfaces);
        Surfaces parts;
        if (!CSG::CutWithLine(surfaces, line, closed, parts))
            return false;
        for (const geom::SurfaceList& part : parts)
        {
            // Each part has its own handler, so one that makes no polygon is logged and skipped
            // while the rest go on: with three parts and one failure, two pieces remain and the
            // body still counts as cut.
            try
            {
                pieces.push_back(MakePiece(part));
            }
            catch (...)
            {
                logging::Log(logging::LOG_WARNING, "Tried creating polygon cut, but failed");
            }
        }
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_WARNING, "CutTool failed: " + util::String(e.what()));
        return false;
    }
    // A body none of whose pieces could be built stays as it is.
    return !pieces.empty();
}

physics::PolygonPtr CutTool::MakePiece(const geom::SurfaceList& piece) const
{
    // CalcAndCut reaches this through CutBody, so a derived tool can override it to shape the
    // pieces differently and keep the rest of the cut; a throw from it costs only that one piece.
    return MakePolygon(piece);
}

} // namespace app
