#include "app/scene/SplitIntoIslands.h"

#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/collision/NarrowPhase.h"
#include "util/Assert.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>

namespace app
{
namespace
{

// The indices, ascending, of the islands that hold a geometry overlapping the given one.
void FindOverlappingIslands(const IslandList& islands, const physics::GeomPtr& geom,
                            std::vector<size_t>& hits)
{
    hits.clear();
    for (size_t i = 0; i < islands.size(); ++i)
        for (const physics::GeomPtr& member : islands[i])
            if (physics::GeomsOverlap(geom.Get(), member.Get()))
            {
                hits.push_back(i);
                break;
            }
}

// Joins the hit islands into one, taking them out of the list: each removed place is filled
// by the last island.
physics::GeomList MergeIslands(IslandList& islands, const std::vector<size_t>& hits)
{
    physics::GeomList merged;
    for (size_t index : hits)
        merged.insert(merged.end(), islands[index].begin(), islands[index].end());
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit)
    {
        if (*hit + 1 != islands.size())
            islands[*hit] = std::move(islands.back());
        islands.pop_back();
    }
    return merged;
}

// One geometry joins the islands it overlaps, or starts one.
void PlaceGeom(const physics::GeomPtr& geom, IslandList& islands, std::vector<size_t>& hits)
{
    FindOverlappingIslands(islands, geom, hits);
    if (hits.empty())
        islands.push_back(physics::GeomList{geom});
    else if (hits.size() == 1)
        islands[hits.front()].push_back(geom);
    else
    {
        physics::GeomList merged = MergeIslands(islands, hits);
        merged.push_back(geom);
        islands.push_back(std::move(merged));
    }
}

template <class Geoms> void SplitGeomsIntoIslands(const Geoms& geoms, IslandList& islands)
{
    IslandList found;
    found.reserve(geoms.size());
    physics::GeomList unbounded;
    std::vector<size_t> hits;
    for (const physics::GeomPtr& geom : geoms)
    {
        if (!std::isfinite(geom->Area()))
            unbounded.push_back(geom);
        else
            PlaceGeom(geom, found, hits);
    }
    if (!unbounded.empty())
        islands.push_back(std::move(unbounded));
    for (physics::GeomList& island : found)
        islands.push_back(std::move(island));
}

// Each form has a section of its own: one per instantiation.
template <class Geoms> bool SplitGeoms(const Geoms& geoms)
{
    util::ProfileScope scope("Split");
    PROFILE2_SECTION("Split");
    IslandList islands;
    SplitIntoIslands(geoms, islands);
    return MakeBodyFromIsland(islands);
}

} // namespace

void SplitIntoIslands(const physics::GeomSet& geoms, IslandList& islands)
{
    util::ProfileScope scope("SplitIntoIslands");
    PROFILE2_SECTION("SplitIntoIslands");
    SplitGeomsIntoIslands(geoms, islands);
}

void SplitIntoIslands(const physics::GeomList& geoms, IslandList& islands)
{
    util::ProfileScope scope("SplitIntoIslands");
    PROFILE2_SECTION("SplitIntoIslands");
    SplitGeomsIntoIslands(geoms, islands);
}

bool MakeBodyFromIsland(const IslandList& islands)
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    for (const physics::GeomList& island : islands)
    {
        physics::GeomSet geoms;
        for (const physics::GeomPtr& geom : island)
            geoms.insert(geom);
        const physics::BodyPtr body(new physics::Body());
        body->SetGeoms(geoms);
        simulation.AddBody(body);
    }
    return islands.size() >= 2;
}

bool Split(const physics::GeomList& geoms)
{
    return SplitGeoms(geoms);
}

bool Split(const physics::GeomSet& geoms)
{
    return SplitGeoms(geoms);
}

bool SplitBody(const physics::BodyPtr& body)
{
    // The islands are lists of their own before any geometry changes body.
    return Split(body->GetGeoms());
}

bool SplitBodies(const physics::GeomSet& geoms)
{
    util::HashSet_Closed<physics::BodyPtr> bodies;
    for (const physics::GeomPtr& geom : geoms)
        bodies.insert(util::SharedPtrDynamicCast<physics::Body>(geom->GetBody()));
    bool split = false;
    for (const physics::BodyPtr& body : bodies)
        split = SplitBody(body) || split;
    return split;
}

void FindTouchingGeometriesOfSameBody(const physics::GeomPtr& geom, physics::GeomList& touching)
{
    const physics::BodyPtr body = util::SharedPtrDynamicCast<physics::Body>(geom->GetBody());
    IslandList islands;
    SplitIntoIslands(body->GetGeoms(), islands);
    for (physics::GeomList& island : islands)
    {
        auto found = std::find(island.begin(), island.end(), geom);
        if (found == island.end())
            continue;
        // The last member takes the geometry's place.
        *found = island.back();
        island.pop_back();
        touching = std::move(island);
        return;
    }
    CODE_ASSERT(!"FindTouchingGeometriesOfSameBody failed - Split is broken!");
}

} // namespace app
