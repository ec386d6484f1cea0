/*
 * Times picking an entity by point, erasing a group that holds the whole scene, and collecting
 * connected water, each at 1000, 10000 and 100000 items. All benchmarks work on the one Scene
 * instance, so each clears it before filling it and again when done. Picking runs against a Box2D
 * tree built from the same centres, which gives a reference for the same points. The erase loops
 * must refill the scene on every iteration, while the pick and water benchmarks build their data
 * once and only query it.
 */
#include "AgainstPeer.h"
#include "BenchScene.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

namespace
{

using benchscene::CountPer;
using benchscene::QuietEntity;
using math::Vec2;

// Unit boxes on a square grid of pitch 2 around the origin, well inside the killer planes.
std::vector<Vec2> GridCentres(int count)
{
    // Rounding up makes side * side at least count, so the last row may be partly filled. For 1000
    // the side is 32, and index 33 is column 1, row 1, at (-30, -30).
    const int side = int(std::ceil(std::sqrt(double(count))));
    std::vector<Vec2> centres;
    for (int i = 0; i < count; ++i)
        centres.push_back(Vec2(float(2 * (i % side) - side), float(2 * (i / side) - side)));
    return centres;
}

// The scene holding a unit box at each centre, in the simulation, the default planes aside.
void FillWithBoxes(const std::vector<Vec2>& centres)
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    for (const Vec2& centre : centres)
        scene.AddEntity(app::EntityPtr(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), centre)))));
}

// The same boxes in Box2D's tree; a pick takes the last box (the topmost) of those whose
// shape holds the point.
class Box2DPicker
{
public:
    explicit Box2DPicker(const std::vector<Vec2>& centres) : m_centres(centres)
    {
        // SetAsBox takes half extents, so 0.5 gives the unit box.
        m_shape.SetAsBox(0.5f, 0.5f);
        for (size_t i = 0; i < centres.size(); ++i)
        {
            b2AABB box;
            box.lowerBound.Set(centres[i].x - 0.5f, centres[i].y - 0.5f);
            box.upperBound.Set(centres[i].x + 0.5f, centres[i].y + 0.5f);
            // The index is stored plus one, so that 0 is left to mean that no box was found.
            m_tree.CreateProxy(box, reinterpret_cast<void*>(i + 1));
        }
    }

    long Pick(const Vec2& point)
    {
        // The query box has no extent: its two corners are the point itself. m_point and m_found
        // carry the pick into QueryCallback, so both must be set before the query starts.
        m_point.Set(point.x, point.y);
        m_found = 0;
        b2AABB box;
        box.lowerBound = m_point;
        box.upperBound = m_point;
        m_tree.Query(this, box);
        return long(m_found);
    }

    bool QueryCallback(int32 proxy)
    {
        const size_t index = reinterpret_cast<size_t>(m_tree.GetUserData(proxy));
        const Vec2& centre = m_centres[index - 1];
        b2Transform transform;
        transform.Set(b2Vec2(centre.x, centre.y), 0);
        // The tree keeps enlarged boxes, so an overlap there is only a candidate and the shape
        // itself must be tested. Proxies come in no useful order, hence the comparison: with hits
        // 7 and then 3, 7 stays.
        if (m_shape.TestPoint(transform, m_point) && index > m_found)
            m_found = index;
        // Returning false would end the query at this box, before a higher one could be seen.
        return true;
    }

private:
    std::vector<Vec2> m_centres;
    b2DynamicTree m_tree;
    b2PolygonShape m_shape;
    b2Vec2 m_point;
    size_t m_found = 0;
};

// A hundred picks spread over the grid, half on boxes and half between them.
void BM_PickEntityAgainstBox2DTree(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<Vec2> centres = GridCentres(count);
    FillWithBoxes(centres);
    Box2DPicker peer(centres);
    std::vector<Vec2> points;
    // The index steps evenly through the centres: 0, 10, 20 and so on for 1000. An even pick lies
    // 0.1 from its centre, inside the box; an odd one lies 1 above it, midway between rows and 0.5
    // past the box's edge.
    for (size_t i = 0; i < 100; ++i)
        points.push_back(centres[i * centres.size() / 100] + Vec2(0.1f, float(i % 2)));
    const app::Scene& scene = *app::Scene::GetInstance();
    long hits = 0;
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            for (const Vec2& point : points)
                hits += scene.GetEntityAt(point, false) ? 1 : 0;
        },
        [&]
        {
            for (const Vec2& point : points)
                hits += peer.Pick(point) ? 1 : 0;
        });
    benchmark::DoNotOptimize(hits);
    CountPer(state, "perEntity", count * int(points.size()));
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_PickEntityAgainstBox2DTree)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every entity of the scene in one group, erased at once: entities that leave nothing in the
// simulation, so that the figure is the scene's own.
void BM_EraseGroupOfAllQuietEntities(benchmark::State& state)
{
    const int count = int(state.range(0));
    app::Scene& scene = *app::Scene::GetInstance();
    for (auto _ : state)
    {
        // Erasing empties the scene, so it is refilled each time with the clock stopped. The group
        // goes out of scope after the clock resumes, so releasing it is part of the figure.
        state.PauseTiming();
        scene.ClearScene();
        for (int i = 0; i < count; ++i)
            scene.AddEntity(app::EntityPtr(new QuietEntity));
        const app::GroupPtr group(new app::Group(scene.m_entitySet));
        state.ResumeTiming();
        scene.EraseGroup(group);
    }
    CountPer(state, "perEntity", count);
    scene.ClearScene();
}
BENCHMARK(BM_EraseGroupOfAllQuietEntities)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// The same with boxes, whose bodies leave the simulation.
void BM_EraseGroupOfAllEntities(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<Vec2> centres = GridCentres(count);
    app::Scene& scene = *app::Scene::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        // This clears the scene itself before adding the boxes.
        FillWithBoxes(centres);
        const app::GroupPtr group(new app::Group(scene.m_entitySet));
        state.ResumeTiming();
        scene.EraseGroup(group);
    }
    CountPer(state, "perEntity", count);
    scene.ClearScene();
}
BENCHMARK(BM_EraseGroupOfAllEntities)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// A square pool, each particle linked to its four grid neighbours, flooded from a corner.
void BM_GetWaterAtPool(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(count))));
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    std::vector<physics::ParticlePtr> particles;
    for (int i = 0; i < count; ++i)
    {
        particles.push_back(physics::ParticlePtr(new physics::Particle(
            Vec2(float(i % side) * 0.1f, float(i / side) * 0.1f), Vec2(0, 0))));
        sim.AddParticle(particles.back());
    }
    // Links run one way, from a to b, so callers make two. No step runs here to find neighbours,
    // so the lists are filled by hand; particles keeps every linked particle alive until the
    // function ends.
    const auto link = [&](int a, int b)
    {
        physics::ParticleNeighbor neighbor{};
        neighbor.p = particles[size_t(b)].Get();
        particles[size_t(a)]->m_neighbors.push_back(neighbor);
    };
    for (int i = 0; i < count; ++i)
    {
        // The first test stops a row's end from linking to the next row's start, the second stops
        // at the last particle. With 1000 particles and side 32, 31 gets no link to 32, and 999
        // none to 1000.
        if (i % side + 1 < side && i + 1 < count)
        {
            link(i, i + 1);
            link(i + 1, i);
        }
        // Pairs are made from the lower index only, so none is linked twice. With 1000 particles,
        // 967 links to 999 and 968 has nothing above it.
        if (i + side < count)
        {
            link(i, i + side);
            link(i + side, i);
        }
    }
    size_t found = 0;
    for (auto _ : state)
        found += scene.GetWaterAt(Vec2(0, 0)).size();
    benchmark::DoNotOptimize(found);
    CountPer(state, "perParticle", count);
    scene.ClearScene();
}
BENCHMARK(BM_GetWaterAtPool)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
