#include "app/widgets/ShapeConversions.h"

#include "app/base/Shell.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Group.h"
#include "app/scene/PolygonValidity.h"
#include "app/scene/Scene.h"
#include "app/tools/GearTool.h"
#include "app/tools/ToolEdit.h"
#include "app/tools/Tools.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "geom/Poly.h"
#include "geom/Simplify.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "util/Assert.h"

#include <cmath>
#include <optional>

namespace app
{
namespace
{

const math::real kPi = 3.1415927f;

GeomReplacer s_replacer = nullptr;

void Replace(const GeomEntityPtr& old, const GeomEntityPtr& replacement)
{
    const std::vector<GeomEntityPtr> replacements{replacement};
    if (s_replacer)
        s_replacer(old, replacements);
    else
        Scene::GetInstance()->ReplaceGeom(old, replacements);
}

// Copied first: the replacements join the groups that held the old entities.
EntityList MembersOf(const Group& group)
{
    EntityList members;
    members.reserve(group.m_entities.size());
    for (const EntityPtr& entity : group.m_entities)
        members.push_back(entity);
    return members;
}

// The bounded shapes of the list that the scene still holds.
template <class Visit> void ForEachShape(const EntityList& entities, Visit visit)
{
    const Scene& scene = *Scene::GetInstance();
    for (const EntityPtr& entity : entities)
        if (FiniteGeomEntity* shape = dynamic_cast<FiniteGeomEntity*>(entity.Get()))
            if (scene.HasEntity(entity))
                visit(FiniteGeomEntityPtr(shape));
}

// False, changing nothing, when the box would have no finite size.
bool ConvertIntoBox(const GeomEntityPtr& geomEnt)
{
    CODE_ASSERT(geomEnt);
    const physics::Geom& geom = *geomEnt->GetGeom();
    const math::OBB2D box = geom.GetOBB();
    const math::real area = geom.Area();
    const math::real w = 2 * box.halfExtents.x, h = 2 * box.halfExtents.y;
    if (!(w > 0))
        return false;
    const math::real k = h / w;
    const math::real width = std::sqrt(area / k);
    const math::real height = width * k;
    if (!std::isfinite(width) || !std::isfinite(height))
        return false;
    const math::Vec2& a = box.axis1;
    const math::real angle = a.x == 0 && a.y == 0 ? 0 : std::atan2(a.y, a.x);
    const math::Vec2& c = box.center;
    const util::SharedPtr<physics::Box> shape(new physics::Box(math::Vec2(width, height), c));
    shape->SetTransform(physics::Transform(std::cos(angle), std::sin(angle), c.x, c.y), angle);
    Replace(geomEnt, GeomEntityPtr(new BoxEntity(shape)));
    return true;
}

// False, changing nothing, when the radius would not be finite.
bool ConvertIntoCircle(const GeomEntityPtr& geomEnt)
{
    CODE_ASSERT(geomEnt);
    const physics::Geom& geom = *geomEnt->GetGeom();
    const physics::Transform& pose = geom.GetWorldTransform();
    const math::real radius = std::sqrt(geom.Area() / kPi);
    if (!std::isfinite(radius))
        return false;
    const util::SharedPtr<physics::Circle> shape(
        new physics::Circle(radius, math::Vec2(pose.tx, pose.ty)));
    shape->SetAngle(geom.GetAngle());
    Replace(geomEnt, GeomEntityPtr(new CircleEntity(shape)));
    return true;
}

// Every bounded shape not of the kind yet; the before-state becomes the step when anything
// changed, and is put back when anything fails.
template <class Kind>
void ConvertGroup(const GroupPtr& group, bool (*convert)(const GeomEntityPtr&), const char* undoKey)
{
    GetShell().CloseMenus();
    const SnapshotPtr before(new Snapshot());
    try
    {
        bool changed = false;
        ForEachShape(MembersOf(*group),
                     [&](const FiniteGeomEntityPtr& shape)
                     {
                         if (!dynamic_cast<Kind*>(shape.Get()) && convert(shape))
                             changed = true;
                     });
        if (changed)
            Undoer::GetInstance()->PushSnapshot(before, undoKey);
    }
    catch (...)
    {
        PutBack(*before);
        throw;
    }
}

// A polygon entity that lies where the outline lies.
GeomEntityPtr MakeOutlineEntity(const geom::SurfaceList& outline)
{
    math::Vec2 offset;
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, 0, &offset);
    return GeomEntityPtr(new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
}

// A circle's gear is not turned with it, so that its first cog starts on the world x axis.
geom::SurfaceList GearOutline(const FiniteGeomEntity& shape, const GearTool& tool)
{
    geom::SurfaceList outline;
    if (const CircleEntity* circle = dynamic_cast<const CircleEntity*>(&shape))
    {
        const physics::Circle& disc = *circle->GetCircle();
        // The outline makes the radius the pitch radius; the circle's own stays.
        math::real radius = disc.GetRadius();
        outline.emplace_back();
        CalcGearOutline(outline.back(), radius, tool.m_cogSize.Get(), nullptr);
        const math::Vec2 centre(disc.GetWorldTransform().tx, disc.GetWorldTransform().ty);
        for (math::Vec2& point : outline.back())
            point += centre;
        return outline;
    }
    geom::SurfaceList world;
    shape.GetWorldSurfaces(world);
    MakeGearPolygon(tool, world, outline);
    return outline;
}

using OutlineRework = bool (*)(const geom::SurfaceList& in, geom::SurfaceList& out);

// Only an outline that the rework changed makes a new polygon.
void ReworkPolyEntities(const GroupPtr& group, OutlineRework rework)
{
    ForEachShape(MembersOf(*group),
                 [rework](const FiniteGeomEntityPtr& shape)
                 {
                     if (!dynamic_cast<PolyEntity*>(shape.Get()))
                         return;
                     geom::SurfaceList outline, reworked;
                     shape->GetWorldSurfaces(outline);
                     if (rework(outline, reworked))
                         Replace(shape, MakeOutlineEntity(reworked));
                 });
}

// The stroke repair turns round every contour that starts on a left turn and calls that a
// change, so an outline that crosses nothing is left out.
bool Repair(const geom::SurfaceList& in, geom::SurfaceList& out)
{
    return !IsValidPolygon(in) && FixSelfIntersection(in, out);
}

bool Simplify(const geom::SurfaceList& in, geom::SurfaceList& out)
{
    return geom::SimplifySurfaces(out, in);
}

} // namespace

void TransformIntoBox(GeomEntityPtr geomEnt)
{
    ConvertIntoBox(geomEnt);
}

void TransformIntoCircle(GeomEntityPtr geomEnt)
{
    ConvertIntoCircle(geomEnt);
}

void TransformIntoBoxes(GroupPtr group)
{
    ConvertGroup<BoxEntity>(group, ConvertIntoBox, "UndoToBox");
}

void TransformIntoCircles(GroupPtr group)
{
    ConvertGroup<CircleEntity>(group, ConvertIntoCircle, "UndoToCircle");
}

// The before-state is taken at the first replacement, and put back when a later one fails.
void Gearify(GroupPtr group)
{
    const util::SharedPtr<GearTool> tool = Tools::GetInstance()->GetGearTool();
    CODE_ASSERT(tool);
    std::optional<ToolEdit> edit;
    ForEachShape(MembersOf(*group),
                 [&](const FiniteGeomEntityPtr& shape)
                 {
                     const GeomEntityPtr gear = MakeOutlineEntity(GearOutline(*shape, *tool));
                     if (!edit)
                         edit.emplace();
                     Replace(shape, gear);
                 });
    if (edit)
        edit->Record("UndoGearify");
}

void RepairPolyEntities(GroupPtr group)
{
    ReworkPolyEntities(group, Repair);
}

void SimplifyPolyEntities(GroupPtr group)
{
    ReworkPolyEntities(group, Simplify);
}

void SetGeomReplacer(GeomReplacer replacer)
{
    s_replacer = replacer;
}

} // namespace app
