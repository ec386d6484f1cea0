/*
 * Applies polygon boolean operations to the scene's entities and swaps the results in as new
 * polygon entities. A tool outline is shifted slightly and the shapes it meets are looked up. The
 * operation then runs on world-space outlines, and each result is simplified and turned into a
 * mesh and an entity. Cuts, intersections and differences treat each target separately, while a
 * union folds its targets into one outline. In both paths the new entities are built before the
 * scene is touched, so an exception during building leaves it unchanged.
 */
#include "app/base/Shell.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/CSG.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "geom/Simplify.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonManager.h"
#include "util/Assert.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/Random.h"

#include <vector>

namespace app
{

using geom::SurfaceList;
using math::real;

namespace
{

// Far below any edit a user makes, far above the rounding of the crossing tests.
constexpr real kToolJitter = real(0.00002);

// One target with the entities that replace it.
struct ChangeRecord
{
    util::SharedPtr<FiniteGeomEntity> target;
    // May be empty although the target changed: the operation then left nothing of it.
    Surfaces results;
    // One entity per element of results, in the same order, filled by BuildReplacements.
    std::vector<GeomEntityPtr> replacements;
};

SurfaceList Moved(const SurfaceList& surfaces, const math::Vec2& offset)
{
    SurfaceList moved = surfaces;
    for (math::Vec2List& contour : moved)
        for (math::Vec2& point : contour)
            point += offset;
    return moved;
}

SurfaceList WorldSurfaces(const FiniteGeomEntity& entity)
{
    SurfaceList surfaces;
    entity.GetWorldSurfaces(surfaces);
    return surfaces;
}

std::vector<ChangeRecord> FindChanges(CSG::Operation op, const SurfaceList& tool,
                                      const FiniteGeomEntList& targets)
{
    std::vector<ChangeRecord> records;
    for (const util::SharedPtr<FiniteGeomEntity>& target : targets)
    {
        // A fresh record per target matters because Operate appends to its output; a target that
        // didn't change is dropped along with its record.
        ChangeRecord record;
        if (!CSG::Operate(op, WorldSurfaces(*target), tool, record.results))
            continue;
        record.target = target;
        records.push_back(std::move(record));
    }
    return records;
}

// A cut that removes less than the tool covers, or grows the shape, lost or made material.
void CheckDifference(const ChangeRecord& record, real toolArea)
{
    real newArea = 0;
    for (const GeomEntityPtr& entity : record.replacements)
        newArea += entity->GetGeom()->Area();
    const real oldArea = record.target->GetGeom()->Area();
    // Allows about 1% growth for rounding and simplification. With an old area of 100, a new area
    // of 101 passes (99.99 < 100) and 102 fails (100.98).
    CSG::Fail(newArea * real(0.99) < oldArea,
              "DIFFERENCE made area grow (new=" + util::ToString(newArea) +
                  ", old=" + util::ToString(oldArea) + ")");
    // The shape may lose at most the tool's area, again with about 1% slack. With old 100 and tool
    // 30, the new area must exceed 70 / 1.01, about 69.3.
    CSG::Fail(oldArea - toolArea < newArea * real(1.01),
              "DIFFERENCE made area shrink too much (new=" + util::ToString(newArea) +
                  ", old=" + util::ToString(oldArea) + ", op=" + util::ToString(toolArea) + ")");
}

void BuildReplacements(CSG::Operation op, ChangeRecord& record, real toolArea,
                       physics::PolygonMesh::Flags flags)
{
    // With no results the loop adds nothing, and the empty replacement list later goes to
    // ReplaceGeom as it is.
    for (const SurfaceList& surfaces : record.results)
    {
        util::ProfileScope scope("Creating PolyEnt");
        record.replacements.push_back(
            GeomEntityPtr(new PolyEntity(CSG::MakePolygon(surfaces, flags))));
    }
    // Runs after the entities exist, so the areas compared include whatever simplification
    // changed.
    if (op == CSG::DIFFERENCE)
        CheckDifference(record, toolArea);
}

} // namespace

bool CSG::OperateWithGroup(Operation op, GroupPtr group)
{
    // The tool's own set: replacements elsewhere may touch the group's handle.
    const EntitySet tools = group->m_entities;
    bool changed = false;
    // Outlines are read and targets searched anew for each tool, so a later tool meets the pieces
    // left by earlier ones. Members that are not finite shapes are skipped.
    for (const EntityPtr& entity : tools)
        if (const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(entity.Get()))
            if (OperateOnScene(op, WorldSurfaces(*shape), tools))
                changed = true;
    return changed;
}

bool CSG::OperateOnScene(Operation op, const SurfaceList& tool, const EntitySet& leave)
{
    util::ProfileScope scope("CSG::Operate");
    util::Random& random = GetShell().GetRandom();
    // Two separate statements fix which draw goes to x and which to y; as arguments of one call
    // their order would be unspecified. A draw of 1.5 shifts the tool by 0.00003.
    const real dx = random.GetNormal() * kToolJitter;
    const real dy = random.GetNormal() * kToolJitter;
    const SurfaceList moved = Moved(tool, math::Vec2(dx, dy));
    FiniteGeomEntList targets;
    // The search uses the shifted outline, the same one that then does the cutting.
    Scene::GetInstance()->FindIntersectingFiniteGeoms(moved, targets, SEARCH_SELECTED_ELSE_ALL,
                                                      leave);
    return OperateOnGeoms(op, moved, targets, nullptr, 0);
}

bool CSG::OperateOnGeoms(Operation op, const SurfaceList& tool, const FiniteGeomEntList& targets,
                         std::vector<PolyEntityPtr>* newEntities, physics::PolygonMesh::Flags flags)
{
    // A union can merge several targets into one entity, so it doesn't fit the
    // one-record-per-target scheme below.
    if (op == UNION)
        return Operate_Union(tool, targets, nullptr, 0);
    util::ProfileScope scope("CSG::Operate");
    std::vector<ChangeRecord> records = FindChanges(op, tool, targets);
    if (records.empty())
        return false;
    // Everything is built and checked before the scene changes: a failure leaves it whole.
    const real toolArea = geom::CalcArea(tool);
    for (ChangeRecord& record : records)
        BuildReplacements(op, record, toolArea, flags);
    Scene& scene = *Scene::GetInstance();
    for (const ChangeRecord& record : records)
    {
        scene.ReplaceGeom(record.target, record.replacements);
        // The cast holds because BuildReplacements creates every replacement as a PolyEntity.
        if (newEntities)
            for (const GeomEntityPtr& entity : record.replacements)
                newEntities->push_back(util::SharedPtrDynamicCast<PolyEntity>(entity));
    }
    return true;
}

bool CSG::Operate_Union(const SurfaceList& tool, const FiniteGeomEntList& targets,
                        PolyEntityPtr* newEntity, physics::PolygonMesh::Flags flags)
{
    util::ProfileScope scope("CSG::Operate_Union_o_g");
    SurfaceList united = tool;
    std::vector<GeomEntityPtr> merged;
    // Each target is tested against the outline grown so far, not just the tool, so it can join
    // through a target merged before it.
    for (const util::SharedPtr<FiniteGeomEntity>& target : targets)
    {
        util::ProfileScope unionScope("Surf-surf-union");
        Surfaces results;
        if (!Operate(UNION, WorldSurfaces(*target), united, results))
            continue;
        merged.push_back(target);
        // Two outlines that unite give exactly one polygon with holes, which becomes the operand
        // for the next target.
        CODE_ASSERT(results.size() == 1);
        geom::AssertGoodPolygon(results[0]);
        united = std::move(results[0]);
    }
    // The tool reached nothing: the scene stays as it is and newEntity is not written.
    if (merged.empty())
        return false;
    PolyEntityPtr entity;
    {
        util::ProfileScope buildScope("Creating PolyEnt");
        entity = PolyEntityPtr(new PolyEntity(MakePolygon(united, flags)));
    }
    {
        util::ProfileScope replaceScope("ReplaceGeoms");
        Scene::GetInstance()->ReplaceGeoms(merged, entity);
    }
    if (newEntity)
        *newEntity = entity;
    return true;
}

// Takes the surfaces by value because MakeSimplifiedMesh may overwrite them; the caller's outline
// stays intact.
physics::PolygonPtr CSG::MakePolygon(SurfaceList surfaces, physics::PolygonMesh::Flags flags)
{
    math::Vec2 offset;
    const physics::PolygonMeshPtr mesh = MakeSimplifiedMesh(surfaces, flags, &offset);
    return physics::PolygonPtr(new physics::Polygon(mesh, offset));
}

physics::PolygonMeshPtr CSG::MakeSimplifiedMesh(SurfaceList& surfaces,
                                                physics::PolygonMesh::Flags flags,
                                                math::Vec2* offset)
{
    SurfaceList simplified;
    if (!surfaces.empty() && geom::SimplifySurfaces(simplified, surfaces) && !simplified.empty())
    {
        bool keepsShape = true;
        // A single contour reduced below three points rejects the whole simplification. If an
        // outline goes from 40 points to 12 but its hole from 5 to 2, both keep their original
        // points.
        for (const math::Vec2List& contour : simplified)
            if (contour.size() < 3)
                keepsShape = false;
        if (keepsShape)
            surfaces = std::move(simplified);
    }
    // Checks whichever outline was chosen, simplified or not, before a mesh is made from it.
    geom::AssertGoodPolygon(surfaces);
    return physics::PolygonManager::GetInstance()->Create(surfaces, flags, offset);
}

} // namespace app
