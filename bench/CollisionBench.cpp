/*
 * Times collision detection at three levels: the broad phase alone over moving boxes, broad and
 * narrow phase together for particles among shapes, and single pair routines over 1000 prepared
 * pairs. The benchmarks report manual time, so only the spans handed to SetIterationTime count,
 * and moving shapes, counting exchanges and freeing contacts stay outside them. The broad-phase
 * runs share TimedUpdates, which predicts the sort's work from the end-point lists just before an
 * update. The pair runs draw their shapes from a RoutineScene, which also keeps them alive. Fixed
 * seeds drive the random layouts, and EnsureWorld has to run before shapes are made.
 */
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/collision/BroadPhase.h"
#include "physics/collision/NarrowPhase.h"
#include "physics/collision/PairCollision.h"
#include "physics/constraint/Contact.h"
#include "physics/mesh/PolygonManager.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{

using math::Vec2;
using physics::BroadPhase;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Shapes need the world: its settings give them their density and material.
void EnsureWorld()
{
    physics::Simulation::GetInstance();
}

// A unit box wherever it is put, without the cost of a real shape's transform.
class MovingBox : public physics::AbstractGeom
{
public:
    // The type tag says box, but these objects are handed to the broad phase alone and never reach
    // a pair routine.
    MovingBox() : AbstractGeom(TYPE_BOX) {}
    // Worked out from m_pos at each call, so writing m_pos is all it takes to move the box.
    math::BoundingBox2 GetBoundingBox() const override
    {
        return math::BoundingBox2(m_pos - Vec2(0.5f, 0.5f), m_pos + Vec2(0.5f, 0.5f));
    }
};

// Inversions between the lists' current order and the keys the next update will give them:
// exactly the adjacent exchanges the update's bubble sort makes.
uint64_t CountInversions(std::vector<uint32_t>& keys, std::vector<uint32_t>& scratch, size_t low,
                         size_t high)
{
    // A range of one key or none is already in order and ends the recursion.
    if (high - low < 2)
        return 0;
    // Merge sort: each half is counted and sorted by itself, then the merge adds the inversions
    // between the halves. This takes n log n steps, where making the exchanges one by one could
    // take n squared.
    const size_t middle = (low + high) / 2;
    uint64_t count =
        CountInversions(keys, scratch, low, middle) + CountInversions(keys, scratch, middle, high);
    size_t i = low;
    size_t j = middle;
    size_t out = low;
    while (i < middle || j < high)
    {
        // On equal keys the left one goes first and nothing is counted, as a bubble sort does not
        // exchange equals.
        if (j == high || (i < middle && keys[i] <= keys[j]))
            scratch[out++] = keys[i++];
        else
        {
            // The right key passes every key still waiting on the left, one exchange for each. For
            // 3, 1, 2 the halves are {3} and {1, 2}: 1 passes 3, then 2 passes 3, so the count is
            // 2.
            count += middle - i;
            scratch[out++] = keys[j++];
        }
    }
    // The caller's merge relies on both halves being sorted in keys, so the merged run is copied
    // back. The original order is lost.
    std::copy(scratch.begin() + long(low), scratch.begin() + long(high), keys.begin() + long(low));
    return count;
}

// Call this after the shapes have moved and before the update: it pairs the order left by the last
// update with the bounds of the present. It changes nothing in the broad phase.
uint64_t PendingExchanges(const BroadPhase& broadPhase)
{
    uint64_t total = 0;
    std::vector<uint32_t> keys;
    std::vector<uint32_t> scratch;
    for (int axis = 0; axis < 2; ++axis)
    {
        keys.clear();
        const BroadPhase::EndPoint* points = broadPhase.GetEndPoints(axis);
        // Each geometry has a lower and an upper end point on each axis, hence twice the count.
        for (uint32_t p = 0; p < 2 * broadPhase.GetCount(); ++p)
        {
            // A tag packs the entry's index with a bit that tells upper ends from lower ones, so
            // the index has to be masked out.
            const physics::AbstractGeom* geom =
                broadPhase.GetEntries()[points[p].tag & BroadPhase::kEntryMask].geometry;
            const math::BoundingBox2 box = geom->GetBoundingBox();
            const bool upper = (points[p].tag & BroadPhase::kUpperBit) != 0;
            const float bound =
                upper ? (axis ? box.max.y : box.max.x) : (axis ? box.min.y : box.min.x);
            const uint32_t key = BroadPhase::SortKey(bound);
            // With equal bounds the lower end gets k - 1 and the upper end k + 1, so the lower one
            // sorts first and boxes that just touch are ordered as overlapping.
            keys.push_back(upper ? key + 1 : key - 1);
        }
        scratch.resize(keys.size());
        total += CountInversions(keys, scratch, 0, keys.size());
    }
    return total;
}

// Unit boxes scattered over a square sized for about two neighbours each.
std::vector<MovingBox> ScatteredBoxes(size_t count, std::mt19937& random)
{
    // The area is 2.56 per box whatever the count, so the number of pairs grows in step with the
    // boxes. 1000 boxes get a side of about 50.6.
    const float side = std::sqrt(float(count)) * 1.6f;
    std::uniform_real_distribution<float> place(0, side);
    std::vector<MovingBox> boxes(count);
    for (MovingBox& box : boxes)
        box.m_pos = Vec2(place(random), place(random));
    return boxes;
}

// Times updates alone, counting the exchanges each one makes.
struct TimedUpdates
{
    void Run(benchmark::State& state, BroadPhase& broadPhase)
    {
        // Counted before the clock starts, both to keep its cost out of the time and because the
        // update removes the disorder it measures.
        exchanges += PendingExchanges(broadPhase);
        const Clock::time_point start = Clock::now();
        broadPhase.Update();
        state.SetIterationTime(Seconds(start));
        ++count;
    }

    void Report(benchmark::State& state, const BroadPhase& broadPhase) const
    {
        // Exchanges are the mean per update, with the divisor kept at 1 or more in case none ran;
        // pairs are those after the last update.
        state.counters["exchanges"] = double(exchanges) / double(std::max<uint64_t>(count, 1));
        state.counters["pairs"] = double(broadPhase.GetPairs().size());
    }

    uint64_t exchanges = 0;
    uint64_t count = 0;
};

// Every box jitters by up to 1% of its size per step.
void BM_BroadPhaseSmallMotion(benchmark::State& state)
{
    EnsureWorld();
    std::mt19937 random(1);
    // The broad phase holds the boxes' addresses, so this vector must not be resized once they are
    // added, and it is declared first to outlive the broad phase.
    std::vector<MovingBox> boxes = ScatteredBoxes(size_t(state.range(0)), random);
    BroadPhase broadPhase;
    for (MovingBox& box : boxes)
        broadPhase.AddGeom(&box);
    // The costly first sort happens here, untimed, so the loop measures lists that are already
    // nearly in order.
    broadPhase.Update();
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
    TimedUpdates updates;
    for (auto _ : state)
    {
        // The offsets add up from step to step, a random walk, so the boxes slowly leave their
        // first layout.
        for (MovingBox& box : boxes)
            box.m_pos += Vec2(jitter(random), jitter(random));
        updates.Run(state, broadPhase);
    }
    updates.Report(state, broadPhase);
}
BENCHMARK(BM_BroadPhaseSmallMotion)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// All boxes added at once and sorted from their insertion order by the first update.
void BM_BroadPhaseBulkInsert(benchmark::State& state)
{
    EnsureWorld();
    std::mt19937 random(2);
    std::vector<MovingBox> boxes = ScatteredBoxes(size_t(state.range(0)), random);
    TimedUpdates updates;
    for (auto _ : state)
    {
        // A new broad phase each round, as a second update of the same one would find its lists
        // sorted.
        BroadPhase broadPhase;
        const Clock::time_point start = Clock::now();
        for (MovingBox& box : boxes)
            broadPhase.AddGeom(&box);
        // The clock is read here so that counting the exchanges falls between the two timed spans,
        // which are added up below.
        const double addTime = Seconds(start);
        updates.exchanges += PendingExchanges(broadPhase);
        const Clock::time_point sortStart = Clock::now();
        broadPhase.Update();
        state.SetIterationTime(addTime + Seconds(sortStart));
        ++updates.count;
        // Reported inside the loop because the broad phase ends with the round; the last round's
        // figures stand.
        updates.Report(state, broadPhase);
    }
}
// The rounds are fixed at two because one is expensive: n boxes in random order need about n
// squared exchanges per axis, some 256 million for 16000.
BENCHMARK(BM_BroadPhaseBulkInsert)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Boxes dropped in columns onto the floor, each landing on the one below; the pile is built
// again once it has settled.
void BM_BroadPhaseFallingPile(benchmark::State& state)
{
    EnsureWorld();
    const size_t count = size_t(state.range(0));
    // Rounded down: 1000 boxes make 31 columns, and box i belongs to column i % 31. Heights then
    // range up to 32 * 3 = 96.
    const size_t columns = size_t(std::sqrt(double(count)));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> height(0, float(count / columns) * 3);
    std::uniform_real_distribution<float> sway(-0.2f, 0.2f);
    std::vector<MovingBox> boxes(count);
    std::vector<float> start(count);
    for (size_t i = 0; i < count; ++i)
        start[i] = height(random);
    std::vector<float> speed(count);
    // Lowest first within each column, so that each box lands on its predecessor.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) {
                  // Groups the boxes by column, then by starting height. The heights are drawn
                  // once and reused by every reset, so this order stays valid.
                  return a % columns != b % columns ? a % columns < b % columns
                                                    : start[a] < start[b];
              });
    const auto reset = [&]
    {
        for (size_t i = 0; i < count; ++i)
        {
            // Columns stand 1.2 apart and sway by up to 0.2 either way, so neighbours' centres are
            // 0.8 to 1.6 apart and some columns overlap sideways. The sway is drawn anew at each
            // reset.
            boxes[i].m_pos = Vec2(float(i % columns) * 1.2f + sway(random), 0.5f + start[i]);
            speed[i] = 0;
        }
    };
    reset();
    BroadPhase broadPhase;
    for (MovingBox& box : boxes)
        broadPhase.AddGeom(&box);
    broadPhase.Update();
    const float dt = 0.01f;
    TimedUpdates updates;
    for (auto _ : state)
    {
        bool moving = false;
        float floor = 0;
        // No box has this column number, so the first box always opens a new column.
        size_t column = columns;
        for (size_t i : order)
        {
            if (i % columns != column)
            {
                column = i % columns;
                floor = 0;
            }
            speed[i] += 9.8f * dt;
            // Speed counts downwards. The box stops with its centre half a unit above whatever
            // lies below, which also lifts boxes that started out overlapping.
            const float y = std::max(boxes[i].m_pos.y - speed[i] * dt, floor + 0.5f);
            // The exact comparison works because max returns one of its two arguments unchanged.
            if (y == floor + 0.5f)
                speed[i] = 0;
            // A resting box gains 0.098 of speed, would sink by 0.00098 and is put back at the
            // same height, so it does not count as moving.
            moving = moving || y != boxes[i].m_pos.y;
            boxes[i].m_pos.y = y;
            // The top of this box is the floor of the next: a settled column has centres at 0.5,
            // 1.5, 2.5 and so on.
            floor = y + 0.5f;
        }
        // The rebuild comes before the update, so that timed update has to sort the whole jump
        // from settled pile to scattered heights.
        if (!moving)
            reset();
        updates.Run(state, broadPhase);
    }
    updates.Report(state, broadPhase);
}
BENCHMARK(BM_BroadPhaseFallingPile)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Shapes on bodies of their own, as in the world.
struct Shapes
{
    // The bodies give up their shapes while geoms still holds them, before either list is
    // destroyed.
    ~Shapes()
    {
        for (const physics::BodyPtr& body : bodies)
            body->SetGeoms(physics::GeomSet());
    }

    void Add(const physics::GeomPtr& geom)
    {
        const physics::BodyPtr body(new physics::Body());
        physics::GeomSet set;
        set.insert(geom);
        body->SetGeoms(set);
        bodies.push_back(body);
        geoms.push_back(geom);
    }

    std::vector<physics::BodyPtr> bodies;
    std::vector<physics::GeomPtr> geoms;
};

// 10k particles drifting through a 10 x 10 field of 100 boxes and circles: broad phase and
// narrow phase of one step.
void BM_WaterAmongShapes(benchmark::State& state)
{
    EnsureWorld();
    std::mt19937 random(4);
    std::uniform_real_distribution<float> place(0, 10);
    std::uniform_real_distribution<float> size(0.3f, 0.8f);
    std::uniform_real_distribution<float> drift(-0.002f, 0.002f);
    Shapes shapes;
    for (int i = 0; i < 100; ++i)
    {
        // One shape per unit cell: i = 37 sits at (7.5, 3.5). Rows are ten long, so odd columns
        // hold boxes and even ones circles.
        const Vec2 centre(float(i % 10) + 0.5f, float(i / 10) + 0.5f);
        if (i % 2)
            shapes.Add(
                physics::GeomPtr(new physics::Box(Vec2(size(random), size(random)), centre)));
        else
            shapes.Add(physics::GeomPtr(new physics::Circle(size(random) / 2, centre)));
    }
    std::vector<physics::ParticlePtr> particles;
    for (int i = 0; i < 10000; ++i)
        particles.emplace_back(new physics::Particle(Vec2(place(random), place(random)), Vec2()));
    BroadPhase broadPhase;
    for (const physics::GeomPtr& geom : shapes.geoms)
        broadPhase.AddGeom(geom.Get());
    for (const physics::ParticlePtr& particle : particles)
        broadPhase.AddGeom(particle.Get());
    broadPhase.Update();
    physics::FastContactList contacts;
    double broadTime = 0;
    double narrowTime = 0;
    size_t contactCount = 0;
    for (auto _ : state)
    {
        for (const physics::ParticlePtr& particle : particles)
            particle->m_pos += Vec2(drift(random), drift(random));
        const Clock::time_point start = Clock::now();
        broadPhase.Update();
        const Clock::time_point narrow = Clock::now();
        physics::NarrowPhase::Collide(broadPhase.GetPairs(), contacts);
        const double narrowSeconds = Seconds(narrow);
        const double total = Seconds(start);
        // The narrow phase lies inside the total span, so the broad phase's share is what remains
        // after subtracting it.
        broadTime += total - narrowSeconds;
        narrowTime += narrowSeconds;
        state.SetIterationTime(total);
        // Has to be read before the contacts are deleted.
        contactCount = contacts.size();
        physics::DeleteContacts(contacts);
    }
    const double steps = double(state.iterations());
    state.counters["broad_us"] = 1e6 * broadTime / steps;
    state.counters["narrow_us"] = 1e6 * narrowTime / steps;
    state.counters["pairs"] = double(broadPhase.GetPairs().size());
    state.counters["contacts"] = double(contactCount);
}
BENCHMARK(BM_WaterAmongShapes)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Contact making included; reported per pair.
template <class First, class Second>
void RunRoutine(benchmark::State& state,
                void (*routine)(First*, Second*, physics::FastContactList&),
                std::vector<std::pair<First*, Second*>>& pairs)
{
    physics::FastContactList contacts;
    // Room for four contacts a pair, so that up to that number the list does not grow while the
    // clock runs.
    contacts.reserve(4 * pairs.size());
    double seconds = 0;
    size_t made = 0;
    for (auto _ : state)
    {
        // One clock reading around all the pairs, since a single routine is too short to time
        // without the clock's own cost showing.
        const Clock::time_point start = Clock::now();
        for (const auto& pair : pairs)
            routine(pair.first, pair.second, contacts);
        const double t = Seconds(start);
        seconds += t;
        state.SetIterationTime(t);
        made = contacts.size();
        physics::DeleteContacts(contacts);
    }
    // Seconds to nanoseconds, shared among all calls: 1000 pairs in 50 microseconds give 50 ns per
    // pair.
    state.counters["ns_per_pair"] =
        1e9 * seconds / (double(state.iterations()) * double(pairs.size()));
    state.counters["contacts_per_pair"] = double(made) / double(pairs.size());
}

// Pairs of shapes that mostly overlap: the second shape within reach of the first.
struct RoutineScene
{
    explicit RoutineScene(int seed) : random(seed) {}

    // All shapes draw from the one generator, so an added or removed call changes every shape made
    // after it.
    float Between(float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(random);
    }

    // Defined only by the specialisations below; another shape type would fail to link. The raw
    // pointer returned stays valid as long as the scene, whose shapes list owns the object.
    template <class Shape> Shape* New(Vec2 centre);

    Vec2 Near() { return Vec2(Between(-1, 1), Between(-1, 1)); }

    std::mt19937 random;
    Shapes shapes;
    physics::PolygonMeshPtr starMesh;
};

template <> physics::Box* RoutineScene::New<physics::Box>(Vec2 centre)
{
    const physics::GeomPtr box(
        new physics::Box(Vec2(Between(0.5f, 2), Between(0.5f, 2)), Vec2(0, 0)));
    const float angle = Between(-3, 3);
    // The angle goes in twice, within the transform and by itself, and the two must agree.
    box->SetTransform(physics::PoseTransform(centre, angle), angle);
    shapes.Add(box);
    return static_cast<physics::Box*>(box.Get());
}

template <> physics::Circle* RoutineScene::New<physics::Circle>(Vec2 centre)
{
    const physics::GeomPtr circle(new physics::Circle(Between(0.25f, 1), centre));
    shapes.Add(circle);
    return static_cast<physics::Circle*>(circle.Get());
}

// A line through the neighbourhood of the origin, whatever the centre.
template <> physics::Plane* RoutineScene::New<physics::Plane>(Vec2)
{
    // Cosine and sine give a normal of length 1, so the offset is a true distance and the line
    // passes within 0.5 of the origin.
    const float angle = Between(-3, 3);
    const physics::GeomPtr plane(
        new physics::Plane(math::Vec3(std::cos(angle), std::sin(angle), Between(-0.5f, 0.5f))));
    shapes.Add(plane);
    return static_cast<physics::Plane*>(plane.Get());
}

// Turned and scaled copies of one twelve-pointed star about two units across, sharing its
// mesh; their world data and maps are built before any timing.
template <> physics::Polygon* RoutineScene::New<physics::Polygon>(Vec2 centre)
{
    // Made on first use and kept by the scene, so later polygons add only their own scale and
    // pose.
    if (!starMesh)
    {
        math::Vec2List star;
        for (int k = 0; k < 12; ++k)
        {
            const float angle = 6.2831853f * float(k) / 12;
            // Corners alternate between radius 1 and 0.6, which makes six tips and six notches, a
            // concave outline: k = 0 gives (1, 0), k = 1 about (0.52, 0.3).
            star.push_back((k % 2 ? 0.6f : 1.0f) * Vec2(std::cos(angle), std::sin(angle)));
        }
        starMesh = physics::PolygonManager::GetInstance()->Create(geom::SurfaceList{star}, 0);
    }
    const physics::PolygonPtr polygon(new physics::Polygon(starMesh));
    polygon->SetScale(Between(0.7f, 1.3f));
    const float angle = Between(-3, 3);
    polygon->SetTransform(physics::PoseTransform(centre, angle), angle);
    // Comes after the scale and the pose, so that what it builds fits the final placement.
    polygon->Precalc();
    shapes.Add(polygon);
    return polygon.Get();
}

// One routine over 1000 pairs, the second shape of each within reach of the first.
template <class First, class Second>
void BM_PairRoutine(benchmark::State& state,
                    void (*routine)(First*, Second*, physics::FastContactList&), int seed)
{
    EnsureWorld();
    RoutineScene scene(seed);
    std::vector<std::pair<First*, Second*>> pairs;
    // The first shape is centred on the origin and the second up to 1 away along each axis; planes
    // ignore the centre they are given.
    for (int i = 0; i < 1000; ++i)
        pairs.emplace_back(scene.New<First>(Vec2()), scene.New<Second>(scene.Near()));
    RunRoutine(state, routine, pairs);
}
// The shape types are deduced from the routine's signature, so the pairs are built in the order
// its parameters ask for. The number is the scene's seed.
BENCHMARK_CAPTURE(BM_PairRoutine, BoxBox, physics::CollideBoxBox, 5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PairRoutine, BoxCircle, physics::CollideBoxCircle, 6)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PairRoutine, CircleCircle, physics::CollideCircleCircle, 7)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PairRoutine, PlaneBox, physics::CollideBoxPlane, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PairRoutine, PlaneCircle, physics::CollideCirclePlane, 9)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_PairRoutine, BoxPolygon, physics::CollideBoxPolygon, 10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PairRoutine, CirclePolygon, physics::CollideCirclePolygon, 11)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PairRoutine, PlanePolygon, physics::CollidePlanePolygon, 12)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Both sides come from the same scene, so all 2000 polygons share one mesh.
BENCHMARK_CAPTURE(BM_PairRoutine, PolygonPolygon, physics::CollidePolygonPolygon, 13)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
