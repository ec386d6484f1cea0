/*
 * Answers where things are in the scene: what lies under a point, which water hangs together,
 * which finite shapes a line, surface or geometry meets, and which box encloses it all. The point
 * queries for entities and geometries end in GetEntitiesAt, which fixes their order. The shape
 * searches resolve their mode in WithFallback, sift entities through Candidate and only then run
 * the exact test. They append to the caller's list without clearing it and return how many they
 * added. FitCamera is the one method here that changes state, by moving the camera.
 */
#include "app/base/Shell.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "geom/Intersection.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"
#include "physics/collision/NarrowPhase.h"
#include "util/Profiler.h"

#include <vector>

namespace app
{

namespace
{

// Mode 2 runs as mode 0 and, when that appends nothing, as mode 3.
template <class Search> int WithFallback(int mode, const Search& search)
{
    if (mode != SEARCH_SELECTED_ELSE_ALL)
        return search(mode);
    // The count decides, not the list, since the caller's list may already hold entries. As the
    // fallback runs only after a count of zero, it cannot append a shape twice.
    const int found = search(SEARCH_SELECTED);
    return found ? found : search(SEARCH_ALL);
}

math::real Area(const math::BoundingBox2& box)
{
    return (box.max.x - box.min.x) * (box.max.y - box.min.y);
}

// The box of the first contour: holes lie inside it.
math::BoundingBox2 OuterBox(const geom::SurfaceList& surface)
{
    // The surface needs at least one contour; FindIntersectingFiniteGeoms returns early for an
    // empty one.
    math::BoundingBox2 box;
    for (const math::Vec2& point : surface.front())
        box.Add(point);
    return box;
}

math::BoundingBox2 BoxOf(const math::Vec2List& points)
{
    math::BoundingBox2 box;
    for (const math::Vec2& point : points)
        box.Add(point);
    return box;
}

// A neighbour record may still name a particle removed since the water's last step, which
// may be gone: the flood follows only the particles the simulation holds.
util::HashSet_Closed<const physics::Particle*> LiveParticles()
{
    util::HashSet_Closed<const physics::Particle*> live;
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
        live.insert(particle.Get());
    return live;
}

} // namespace

// The edges' crossings catch shapes that overlap without holding a vertex of each other,
// as two bars crossed like a "+".
bool IntersectsFiniteGeom(const geom::SurfaceList& surfaces, const FiniteGeomEntity& entity)
{
    geom::SurfaceList outline;
    entity.GetWorldSurfaces(outline);
    if (CSG::PolyPolyIntersectTest(outline, surfaces))
        return true;
    // Each contour is copied by value because its first point is appended to close it. The
    // triangle A B C is tested as A B C A; without that the edge from C to A would be missed.
    for (math::Vec2List contour : surfaces)
    {
        if (contour.empty())
            continue;
        contour.push_back(contour.front());
        if (geom::SurfaceCrossesPolyline(outline, contour))
            return true;
    }
    return false;
}

// ---- points ----

EntityList Scene::GetEntitiesAt(const math::Vec2& point, math::real zMin, math::real zMax,
                                bool selectedFirst) const
{
    util::ProfileScope scope("GetEntitiesAt");
    EntityList selected;
    EntityList others;
    const EntitySet& selection = m_selection->m_entities;
    // Walked from the end of the list, so that later entities come first in the result. The
    // decrement sits in the condition, which keeps the unsigned index from wrapping on an empty
    // list.
    for (size_t i = m_entityList.size(); i-- > 0;)
    {
        const EntityPtr& entity = m_entityList[i];
        const math::real depth = entity->GetZDepth();
        // Both limits are exclusive: an entity exactly at zMax is skipped, so passing an entity's
        // own depth as zMax looks only beneath it.
        if (!(zMin < depth && depth < zMax) || !entity->HitTest(point) || !PassesFilter(entity))
            continue;
        // Without selectedFirst everything goes into the second list, and the result keeps the
        // plain reverse order of the scene.
        if (selectedFirst && selection.find(entity) != selection.end())
            selected.push_back(entity);
        else
            others.push_back(entity);
    }
    selected.insert(selected.end(), others.begin(), others.end());
    return selected;
}

EntityList Scene::GetEntitiesAtPoint(const math::Vec2& point, math::real zMax,
                                     bool selectedFirst) const
{
    return GetEntitiesAt(point, -math::REAL_INFINITY, zMax, selectedFirst);
}

EntityPtr Scene::GetEntityAt(const math::Vec2& point, bool selectedFirst) const
{
    util::ProfileScope scope("GetEntityAt");
    const EntityList entities = GetEntitiesAtPoint(point, math::REAL_INFINITY, selectedFirst);
    return entities.empty() ? EntityPtr() : entities.front();
}

physics::GeomList Scene::FindGeomsAt(const math::Vec2& point, math::real zMin,
                                     math::real zMax) const
{
    physics::GeomList front;
    physics::GeomList back;
    const EntitySet& selection = m_selection->m_entities;
    // Entities that are not shapes, such as joints, are dropped here, so the result can be shorter
    // than the entity list for the same point.
    for (const EntityPtr& entity : GetEntitiesAt(point, zMin, zMax, true))
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            (selection.find(entity) != selection.end() ? front : back).push_back(shape->GetGeom());
    front.insert(front.end(), back.begin(), back.end());
    // With no lower limit the world's geometry closes the list. GetGeomsAt therefore never returns
    // an empty list, and GetGeomAt relies on that when it takes the front element.
    if (zMin == -math::REAL_INFINITY)
        front.push_back(physics::Simulation::GetInstance()->GetWorldGeom());
    return front;
}

physics::GeomList Scene::GetGeomsAt(const math::Vec2& point, math::real zMax) const
{
    return FindGeomsAt(point, -math::REAL_INFINITY, zMax);
}

physics::GeomPtr Scene::GetGeomAt(const math::Vec2& point, math::real zMax) const
{
    return GetGeomsAt(point, zMax).front();
}

physics::GeomPtr Scene::GetGeomUnderMouse() const
{
    return GetGeomAt(GetShell().GetMousePos(), math::REAL_INFINITY);
}

// ---- water ----

physics::ParticlePtr Scene::FindWaterParticleAt(const math::Vec2& point) const
{
    const math::real radius = GetWaterPickRadius();
    const math::real radiusSq = radius * radius;
    // The first particle in the simulation's order within the radius is taken, not the nearest
    // one. A particle exactly at the radius does not count.
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
        if ((particle->m_pos - point).SqrLength() < radiusSq)
            return particle;
    return physics::ParticlePtr();
}

bool Scene::IsWaterAt(const math::Vec2& point) const
{
    return bool(FindWaterParticleAt(point));
}

// A particle is found when it first enters the open list, so that none enters it twice.
ParticleSet Scene::GetWaterAt(const math::Vec2& point) const
{
    util::ProfileScope scope("GetWaterAt");
    ParticleSet found;
    const physics::ParticlePtr start = FindWaterParticleAt(point);
    if (!start)
        return found;
    const util::HashSet_Closed<const physics::Particle*> live = LiveParticles();
    // The open list works as a stack. Bare pointers are enough in it, because each particle on it
    // is also held in found.
    std::vector<physics::Particle*> open(1, start.Get());
    found.insert(start);
    while (!open.empty())
    {
        const physics::Particle& particle = *open.back();
        open.pop_back();
        for (const physics::ParticleNeighbor& neighbor : particle.m_neighbors)
        {
            // The neighbour is checked by its address alone, before it is wrapped or followed, so
            // that a particle already gone is never touched.
            if (live.find(neighbor.p) == live.end())
                continue;
            const physics::ParticlePtr next(neighbor.p);
            if (found.find(next) != found.end())
                continue;
            found.insert(next);
            open.push_back(neighbor.p);
        }
    }
    return found;
}

// ---- searches of finite shapes ----

bool Scene::IsConsidered(const EntityPtr& entity, int mode) const
{
    if (mode == SEARCH_ALL)
        return true;
    const EntitySet& selection = m_selection->m_entities;
    const bool selected = selection.find(entity) != selection.end();
    // Modes other than SEARCH_SELECTED mean the unselected entities at this point.
    // SEARCH_SELECTED_ELSE_ALL must not arrive here, as it would be read that way too;
    // WithFallback splits it up beforehand.
    return mode == SEARCH_SELECTED ? selected : !selected;
}

// The tests shared by the searches, run before the costly exact ones: filter, mode, type, then
// overlapping boxes. The returned pointer is a bare one into an entity of the list, and callers
// wrap it in a SharedPtr when they keep it.
FiniteGeomEntity* Scene::Candidate(const EntityPtr& entity, int mode,
                                   const math::BoundingBox2& box) const
{
    if (!PassesFilter(entity) || !IsConsidered(entity, mode))
        return nullptr;
    FiniteGeomEntity* shape = dynamic_cast<FiniteGeomEntity*>(entity.Get());
    if (!shape || !shape->CalcAABB().Intersects(box))
        return nullptr;
    return shape;
}

int Scene::FindGeomsCrossingLine(const math::Vec2List& polyline, FiniteGeomEntList& out,
                                 int mode) const
{
    return WithFallback(mode, [&](int m) { return CrossingLine(polyline, out, m); });
}

// A crossing edge, the line starting inside the shape, or the line closed around it.
int Scene::CrossingLine(const math::Vec2List& polyline, FiniteGeomEntList& out, int mode) const
{
    if (polyline.empty())
        return 0;
    const math::BoundingBox2 box = BoxOf(polyline);
    int appended = 0;
    geom::SurfaceList outline;
    for (const EntityPtr& entity : m_entityList)
    {
        FiniteGeomEntity* shape = Candidate(entity, mode, box);
        if (!shape)
            continue;
        // The outline is reused from shape to shape, so it must be emptied or the contours of the
        // previous one would be tested again.
        outline.clear();
        shape->GetWorldSurfaces(outline);
        if (outline.empty() || outline.front().empty())
            continue;
        // When no edge is crossed, the whole line lies on one side of the outline, so its first
        // point can speak for all of it. The third test covers a shape that the line surrounds
        // without touching.
        if (geom::SurfaceCrossesPolyline(outline, polyline) ||
            geom::PointInSurface(outline, polyline.front()) == 1 ||
            geom::PointInPolygon(polyline, outline.front().front()) == 1)
        {
            out.push_back(util::SharedPtr<FiniteGeomEntity>(shape));
            ++appended;
        }
    }
    return appended;
}

int Scene::FindIntersectingFiniteGeoms(const geom::SurfaceList& surface, FiniteGeomEntList& out,
                                       int mode, const EntitySet& exclude) const
{
    util::ProfileScope scope("Scene::FindIntersectingFiniteGeoms");
    if (surface.empty())
        return 0;
    return WithFallback(mode, [&](int m) { return IntersectingSurface(surface, out, m, exclude); });
}

int Scene::IntersectingSurface(const geom::SurfaceList& surface, FiniteGeomEntList& out, int mode,
                               const EntitySet& exclude) const
{
    const math::BoundingBox2 box = OuterBox(surface);
    int appended = 0;
    for (const EntityPtr& entity : m_entityList)
    {
        if (exclude.find(entity) != exclude.end())
            continue;
        FiniteGeomEntity* shape = Candidate(entity, mode, box);
        if (shape && IntersectsFiniteGeom(surface, *shape))
        {
            out.push_back(util::SharedPtr<FiniteGeomEntity>(shape));
            ++appended;
        }
    }
    return appended;
}

int Scene::FindFiniteGeomsTouching(physics::GeomPtr geom, FiniteGeomEntList& out, int mode) const
{
    // The box is worked out once and serves both passes when the mode falls back to a second
    // search.
    const math::BoundingBox2 box = geom->GetBoundingBox();
    return WithFallback(mode, [&](int m) { return TouchingGeom(geom, box, out, m); });
}

int Scene::TouchingGeom(const physics::GeomPtr& geom, const math::BoundingBox2& box,
                        FiniteGeomEntList& out, int mode) const
{
    int appended = 0;
    for (const EntityPtr& entity : m_entityList)
    {
        FiniteGeomEntity* shape = Candidate(entity, mode, box);
        // The geometry may belong to an entity of the scene, which would otherwise be reported as
        // touching itself.
        if (!shape || shape->GetGeom() == geom)
            continue;
        if (physics::Collider::Overlaps(geom.Get(), shape->GetGeom().Get()))
        {
            out.push_back(util::SharedPtr<FiniteGeomEntity>(shape));
            ++appended;
        }
    }
    return appended;
}

// Being in the world body is not enough: a shape that a FixJointEntity holds at either end owes
// its place to that joint and does not count as glued.
bool Scene::IsGluedToWorld(physics::GeomPtr geom) const
{
    if (geom->GetBody() != physics::Simulation::GetInstance()->GetWorldBody())
        return false;
    for (const EntityPtr& entity : m_entityList)
        if (const FixJointEntity* joint = dynamic_cast<const FixJointEntity*>(entity.Get()))
            if (joint->m_geoms[0] == geom || joint->m_geoms[1] == geom)
                return false;
    return true;
}

// ---- the scene's box ----

// The dry box leaves the water out; an empty one has infinite area, so that water alone
// frames itself.
math::BoundingBox2 Scene::CalcAABB() const
{
    math::BoundingBox2 bbSinAqua;
    math::BoundingBox2 full;
    for (const EntityPtr& entity : m_entityList)
    {
        const math::BoundingBox2 box = entity->CalcAABB();
        // A box without finite bounds would stretch the result without limit, so its entity has no
        // say in the framing.
        if (!box.IsFinite())
            continue;
        bbSinAqua.Add(box.min);
        bbSinAqua.Add(box.max);
        CODE_ASSERT(bbSinAqua.IsFinite());
        full.Add(box.min);
        full.Add(box.max);
    }
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
        full.Add(particle->m_pos);
    // Water is included as long as it at most doubles the dry area. A dry box of 10 by 10 has area
    // 100: a full box of 20 by 10 is still returned, while one of 21 by 10 gives way to the dry
    // box.
    if (full.IsFinite() && Area(full) <= 2 * Area(bbSinAqua))
        return full;
    // The box can come back unfilled when there is nothing finite to enclose, so FitCamera and
    // MoveToOrigo test IsFinite before they use it.
    return bbSinAqua;
}

void Scene::FitCamera()
{
    const math::BoundingBox2 box = CalcAABB();
    if (box.IsFinite())
        m_camera->ShowBox(box);
    else
        m_camera->Reset();
}

} // namespace app
