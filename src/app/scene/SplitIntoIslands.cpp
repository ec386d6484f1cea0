#include "app/scene/SplitIntoIslands.h"

#include "math/BoundingBox2.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/collision/NarrowPhase.h"
#include "util/Assert.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace app
{
namespace
{

// Boxes are grown by this share of their larger side before they are compared, so that the
// outlines' rounding rules out no pair the exact test would join.
const math::real kBoxMargin = 0.05f;

using GeomRefList = std::vector<const physics::GeomPtr*>;
using PairList = std::vector<std::pair<int, int>>;

math::real Along(const math::Vec2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

math::BoundingBox2 GrownBox(const physics::Geom& geom)
{
    math::BoundingBox2 box = geom.GetBoundingBox();
    const math::Vec2 size = box.max - box.min;
    const math::real grow = kBoxMargin * std::max(size.x, size.y) + 1e-4f;
    box.min -= math::Vec2(grow, grow);
    box.max += math::Vec2(grow, grow);
    return box;
}

// The pairs (later, earlier) of the given order whose boxes meet: a sweep along the axis on
// which the boxes lie further apart, the other axis tested on the pairs it finds. A box that
// is not finite pairs with every other.
void FindBoxPairs(const std::vector<math::BoundingBox2>& boxes, PairList& pairs)
{
    std::vector<int> order, wild;
    math::BoundingBox2 centres;
    for (int i = 0; i < int(boxes.size()); ++i)
        if (boxes[i].IsFinite())
        {
            order.push_back(i);
            centres.Add(0.5f * (boxes[i].min + boxes[i].max));
        }
        else
            wild.push_back(i);
    const math::Vec2 spread = centres.max - centres.min;
    const int axis = spread.y > spread.x ? 1 : 0;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return Along(boxes[a].min, axis) < Along(boxes[b].min, axis); });
    std::vector<int> active;
    for (int i : order)
    {
        const math::BoundingBox2& box = boxes[i];
        size_t kept = 0;
        for (int j : active)
        {
            if (Along(boxes[j].max, axis) < Along(box.min, axis))
                continue;
            active[kept++] = j;
            if (math::BoundingBox2::Intersects(box, boxes[j]))
                pairs.emplace_back(std::max(i, j), std::min(i, j));
        }
        active.resize(kept);
        active.push_back(i);
    }
    for (int w : wild)
        for (int i = 0; i < int(boxes.size()); ++i)
            if (i != w && (boxes[i].IsFinite() || i < w))
                pairs.emplace_back(std::max(i, w), std::min(i, w));
}

// For each geometry, the earlier ones whose boxes meet its own, as one list cut at starts[i].
struct Candidates
{
    std::vector<int> starts;
    std::vector<int> earlier;
};

void FindCandidates(const GeomRefList& geoms, Candidates& candidates)
{
    std::vector<math::BoundingBox2> boxes;
    boxes.reserve(geoms.size());
    for (const physics::GeomPtr* geom : geoms)
        boxes.push_back(GrownBox(**geom));
    PairList pairs;
    FindBoxPairs(boxes, pairs);
    std::vector<int>& starts = candidates.starts;
    starts.assign(geoms.size() + 1, 0);
    for (const std::pair<int, int>& pair : pairs)
        ++starts[pair.first + 1];
    for (size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    std::vector<int> filled(starts.begin(), starts.end() - 1);
    candidates.earlier.resize(pairs.size());
    for (const std::pair<int, int>& pair : pairs)
        candidates.earlier[filled[pair.first]++] = pair.second;
}

// The islands as geometries join them one by one in the given order: one that overlaps no
// island starts one at the end of the list, one that overlaps one island joins it at its
// end, and one that overlaps several joins them, in the order of their places, into one
// island at the end of the list, each place they left taken by the last island. A
// union-find tells the island of a geometry; each island is a chain of its members.
class IslandBuilder
{
public:
    explicit IslandBuilder(const GeomRefList& geoms)
        : m_geoms(geoms), m_parent(geoms.size()), m_next(geoms.size(), -1), m_head(geoms.size()),
          m_tail(geoms.size()), m_place(geoms.size())
    {
    }

    // The candidates are the earlier geometries whose boxes meet; one of an island already
    // hit needs no test.
    void Place(int geom, const int* candidate, const int* end)
    {
        m_parent[geom] = geom;
        m_hits.clear();
        for (; candidate != end; ++candidate)
        {
            const int place = m_place[FindRoot(*candidate)];
            if (std::find(m_hits.begin(), m_hits.end(), place) == m_hits.end() &&
                m_overlap.Overlap(m_geoms[geom]->Get(), m_geoms[*candidate]->Get()))
                m_hits.push_back(place);
        }
        std::sort(m_hits.begin(), m_hits.end());
        if (m_hits.empty())
        {
            m_head[geom] = m_tail[geom] = geom;
            PushIsland(geom);
        }
        else if (m_hits.size() == 1)
            Append(m_islands[m_hits.front()], geom);
        else
        {
            const int root = MergeHits();
            Append(root, geom);
            PushIsland(root);
        }
    }

    void Gather(IslandList& islands) const
    {
        for (int root : m_islands)
        {
            islands.emplace_back();
            for (int member = m_head[root]; member >= 0; member = m_next[member])
                islands.back().push_back(*m_geoms[member]);
        }
    }

private:
    int FindRoot(int geom)
    {
        while (m_parent[geom] != geom)
        {
            m_parent[geom] = m_parent[m_parent[geom]];
            geom = m_parent[geom];
        }
        return geom;
    }

    void Append(int root, int geom)
    {
        m_parent[geom] = root;
        m_next[m_tail[root]] = geom;
        m_tail[root] = geom;
    }

    void PushIsland(int root)
    {
        m_place[root] = int(m_islands.size());
        m_islands.push_back(root);
    }

    // The hit islands chained into the first, and taken out of the list.
    int MergeHits()
    {
        const int root = m_islands[m_hits.front()];
        for (size_t i = 1; i < m_hits.size(); ++i)
        {
            const int other = m_islands[m_hits[i]];
            m_next[m_tail[root]] = m_head[other];
            m_tail[root] = m_tail[other];
            m_parent[other] = root;
        }
        for (auto hit = m_hits.rbegin(); hit != m_hits.rend(); ++hit)
        {
            if (size_t(*hit) + 1 != m_islands.size())
            {
                m_islands[*hit] = m_islands.back();
                m_place[m_islands[*hit]] = *hit;
            }
            m_islands.pop_back();
        }
        return root;
    }

    const GeomRefList& m_geoms;
    physics::OverlapTest m_overlap;
    std::vector<int> m_parent;
    std::vector<int> m_next;
    // Of roots: their island's first and last member and its place in m_islands.
    std::vector<int> m_head;
    std::vector<int> m_tail;
    std::vector<int> m_place;
    std::vector<int> m_islands;
    std::vector<int> m_hits;
};

template <class Geoms> void SplitGeomsIntoIslands(const Geoms& geoms, IslandList& islands)
{
    GeomRefList finite;
    physics::GeomList unbounded;
    for (const physics::GeomPtr& geom : geoms)
    {
        if (!std::isfinite(geom->Area()))
            unbounded.push_back(geom);
        else
            finite.push_back(&geom);
    }
    Candidates candidates;
    FindCandidates(finite, candidates);
    IslandBuilder builder(finite);
    const int* earlier = candidates.earlier.data();
    for (size_t i = 0; i < finite.size(); ++i)
        builder.Place(int(i), earlier + candidates.starts[i], earlier + candidates.starts[i + 1]);
    if (!unbounded.empty())
        islands.push_back(std::move(unbounded));
    builder.Gather(islands);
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
