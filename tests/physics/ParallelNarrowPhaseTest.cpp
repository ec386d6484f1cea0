#include "PolygonFixture.h"
#include "physics/EventManager.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/collision/BroadPhase.h"
#include "physics/collision/NarrowPhase.h"
#include "physics/collision/SlowCollider.h"
#include "physics/water/Particle.h"
#include "support/PoolFixture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using math::Vec2;
using physics::Box;
using physics::Circle;
using physics::GeomPtr;
using physics::Particle;
using physics::ParticlePtr;
using physics::Plane;
using physics::Polygon;
using physics::PolygonPtr;
using testsupport::ContactList;
using testsupport::Rectangle;

// The program's pool, which the world's step shares and which therefore lives on between
// tests, left at one thread afterwards as the other world tests expect it.
class ParallelNarrowPhaseTest : public testsupport::PolygonTest
{
protected:
    void TearDown() override
    {
        physics::EventManager::GetInstance()->Flush();
        Pool().SetNumThreads(1);
    }

    static threads::ThreadPool& Pool() { return *threads::ThreadPool::GetInstance(); }

    // Waits until the first numThreads threads of the pool are idle; at one thread the pool
    // may have made none.
    static void UseThreads(int numThreads)
    {
        Pool().SetNumThreads(numThreads);
        const size_t wanted = std::min(size_t(numThreads), Pool().GetThreads().size());
        ASSERT_TRUE(testthreads::WaitUntil([&] { return Pool().GetIdleThreadCount() == wanted; }));
    }

    GeomPtr AddShape(const GeomPtr& geom, bool isStatic = false)
    {
        const physics::BodyPtr body = MakeBody({geom});
        body->m_static = isStatic;
        m_sim.AddBody(body);
        return geom;
    }

    // count pairs of overlapping circles, far from each other.
    void AddCirclePairs(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            AddShape(GeomPtr(new Circle(0.5f, Vec2(3.0f * float(i), 0))));
            AddShape(GeomPtr(new Circle(0.5f, Vec2(3.0f * float(i) + 0.5f, 0.25f))));
        }
    }

    const physics::GeomPairSet& UpdatedPairs()
    {
        m_sim.GetBroadPhase()->Update();
        return m_sim.GetBroadPhase()->GetPairs();
    }
};

// The same contacts in the same order, value for value.
void ExpectSameList(const physics::FastContactList& expected,
                    const physics::FastContactList& actual, const std::string& where)
{
    ASSERT_EQ(expected.size(), actual.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const physics::Contact& e = *expected[i];
        const physics::Contact& a = *actual[i];
        const std::string at = where + ", contact " + std::to_string(i);
        EXPECT_EQ(e.m_key, a.m_key) << at;
        EXPECT_EQ(e.m_geomA, a.m_geomA) << at;
        EXPECT_EQ(e.m_geomB, a.m_geomB) << at;
        EXPECT_EQ(e.m_point, a.m_point) << at;
        EXPECT_EQ(e.m_normal, a.m_normal) << at;
        EXPECT_EQ(e.m_depth, a.m_depth) << at;
    }
}

TEST_F(ParallelNarrowPhaseTest, SmallJobsAndBusyPoolsRunTheSerialPath)
{
    struct Row
    {
        const char* name;
        size_t pairs;
        int numThreads;
        size_t busy;
        size_t handedOut;
    };
    const Row rows[] = {
        {"99 pairs", 99, 2, 0, 0},
        {"100 pairs on two threads", 100, 2, 0, 1},
        {"numThreads 4, one idle", 100, 4, 3, 1},
        {"numThreads 4, none idle", 100, 4, 4, 0},
        {"numThreads 1", 100, 1, 0, 0},
    };
    for (const Row& row : rows)
    {
        m_sim.Clear();
        AddCirclePairs(row.pairs);
        const physics::GeomPairSet& pairs = UpdatedPairs();
        ASSERT_EQ(row.pairs, pairs.size()) << row.name;
        UseThreads(row.numThreads);
        std::vector<util::SharedPtr<testthreads::BlockingWork>> blockers;
        for (size_t i = 0; i < row.busy; ++i)
        {
            blockers.emplace_back(new testthreads::BlockingWork);
            Pool().GetThreads()[i]->giveWork(blockers.back().Get(), false);
        }

        ContactList serial;
        physics::NarrowPhase::Collide(pairs, serial.list);
        ContactList parallel;
        std::vector<size_t> chunks;
        EXPECT_EQ(row.handedOut,
                  physics::NarrowPhase::CollideParallelized(pairs, parallel.list, &chunks))
            << row.name;
        // The serial path makes no chunk at all; the caller takes one beside the pool's.
        EXPECT_EQ(row.handedOut == 0 ? 0 : row.handedOut + 1, chunks.size()) << row.name;
        ExpectSameList(serial.list, parallel.list, row.name);

        for (size_t i = 0; i < row.busy; ++i)
        {
            blockers[i]->release.unlock();
            const threads::PooledThread* thread = Pool().GetThreads()[i].Get();
            ASSERT_TRUE(testthreads::WaitUntil([&] { return !thread->hasWork(); })) << row.name;
        }
    }
}

TEST_F(ParallelNarrowPhaseTest, OneContiguousChunkPerIdleThread)
{
    struct Row
    {
        int numThreads;
        std::vector<size_t> chunks;
    };
    std::vector<size_t> twos(50, 2);
    twos.insert(twos.end(), 10, 0);
    const Row rows[] = {{3, {34, 34, 32}}, {60, twos}, {2, {50, 50}}};
    // Enough for the sixty threads of the second row.
    const testthreads::FakeHardwareThreads hardware(15);
    AddCirclePairs(100);
    const physics::GeomPairSet& pairs = UpdatedPairs();
    ContactList serial;
    physics::NarrowPhase::Collide(pairs, serial.list);
    for (const Row& row : rows)
    {
        const std::string where = std::to_string(row.numThreads) + " threads";
        UseThreads(row.numThreads);
        ContactList parallel;
        std::vector<size_t> chunks;
        EXPECT_EQ(size_t(row.numThreads) - 1,
                  physics::NarrowPhase::CollideParallelized(pairs, parallel.list, &chunks))
            << where;
        EXPECT_EQ(row.chunks, chunks) << where;
        ExpectSameList(serial.list, parallel.list, where);
    }
}

using FieldRecords = std::vector<
    std::vector<std::tuple<const physics::AbstractBody*, float, float, float, float, float>>>;

// Every particle's field contacts, which it then forgets.
FieldRecords TakeFields(const physics::ParticleList& particles)
{
    FieldRecords records;
    for (const ParticlePtr& particle : particles)
    {
        records.emplace_back();
        for (const physics::ParticleGeomContact& c : particle->m_geomContacts)
            records.back().emplace_back(c.body, c.dist, c.normal.x, c.normal.y, c.grad.x, c.grad.y);
        particle->m_geomContacts.clear();
    }
    return records;
}

using ContactSet = std::multiset<std::tuple<uint32_t, uint32_t, uint32_t, float>>;

// Polygon pairs number their vertices from whichever polygon the routine got first, and the
// two colliders order pairs differently: such a contact is named by its vertex's place in its
// own polygon instead, above every other feature.
uint32_t OrderFreeFeature(const physics::Contact& c)
{
    if (c.m_geomA->GetType() != physics::AbstractGeom::TYPE_POLYGON ||
        c.m_geomB->GetType() != physics::AbstractGeom::TYPE_POLYGON)
        return c.m_key.feature;
    const math::Vec2List& own = static_cast<const Polygon*>(c.m_geomB)->GetWorldVertices();
    const size_t other = static_cast<const Polygon*>(c.m_geomA)->GetWorldVertices().size();
    const size_t f = c.m_key.feature;
    const size_t index = f <= own.size() && own[f - 1] == c.m_point ? f - 1 : f - other - 1;
    EXPECT_EQ(own[index], c.m_point);
    return uint32_t(1000000 + index);
}

ContactSet Keyed(const physics::FastContactList& list)
{
    ContactSet set;
    for (const physics::Contact* c : list)
        set.emplace(c->m_key.lowerID, c->m_key.higherID, OrderFreeFeature(*c), c->m_depth);
    return set;
}

// Random piles of every shape type between two walls, with water: the parallel path gives the
// serial list and the serial field contacts, and with the plane pass the brute-force
// collider's contacts.
TEST_F(ParallelNarrowPhaseTest, RandomScenesAgreeWithTheSerialPathAndTheSlowCollider)
{
    // The water rule and the slow collider's particle rule make solver contacts within the
    // same non-penetration distance, with geometry fields (scenes 0 and 2) or without.
    std::mt19937 random(24);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
    std::vector<physics::PolygonMeshPtr> meshes;
    for (int i = 0; i < 3; ++i)
        meshes.push_back(Make({testsupport::RandomStar(random, 9, 0.3f, 0.8f)}));
    UseThreads(4);
    for (int scene = 0; scene < 3; ++scene)
    {
        const std::string where = "scene " + std::to_string(scene);
        m_sim.Clear();
        m_sph.m_geometryFields = scene != 1;
        AddShape(GeomPtr(new Plane({0, 1, 0})), true);
        AddShape(GeomPtr(new Plane({1, 0, 0})), true);
        for (int i = 0; i < 90; ++i)
        {
            const Vec2 p(between(0, 10), between(0, 6));
            const float angle = between(-3.1f, 3.1f);
            GeomPtr geom;
            if (i % 3 == 0)
                geom = GeomPtr(new Box(Vec2(between(0.3f, 1.5f), between(0.3f, 1.5f)), Vec2()));
            else if (i % 3 == 1)
                geom = GeomPtr(new Circle(between(0.2f, 0.7f), Vec2()));
            else
                geom = GeomPtr(new Polygon(meshes[size_t(i) % meshes.size()]));
            testsupport::Place(*geom, p, angle);
            AddShape(geom, i % 10 == 0);
        }
        for (int i = 0; i < 150; ++i)
            m_sim.AddParticle(
                ParticlePtr(new Particle(Vec2(between(-0.2f, 10), between(-0.2f, 6)), Vec2())));

        physics::BroadPhase& broadPhase = *m_sim.GetBroadPhase();
        const physics::GeomPairSet& pairs = UpdatedPairs();
        ASSERT_GE(pairs.size(), 100u) << where;
        ContactList serial;
        physics::NarrowPhase::Collide(pairs, serial.list);
        const FieldRecords serialFields = TakeFields(m_sim.GetParticles());
        ContactList parallel;
        EXPECT_EQ(3u, physics::NarrowPhase::CollideParallelized(pairs, parallel.list)) << where;
        ExpectSameList(serial.list, parallel.list, where);
        EXPECT_EQ(serialFields, TakeFields(m_sim.GetParticles())) << where;

        physics::CollidePlanes(broadPhase.GetPlanes(), broadPhase.GetSweptGeoms(), parallel.list);
        physics::SlowCollider slow;
        // Bodies of earlier scenes have lost their shapes.
        slow.AssignBodies(m_bodies, m_sim.GetParticles());
        ContactList brute;
        slow.Collide(brute.list);
        EXPECT_EQ(Keyed(brute.list), Keyed(parallel.list)) << where;
        size_t water = 0;
        for (const physics::Contact* c : brute.list)
            water += c->m_geomA->GetType() == physics::AbstractGeom::TYPE_PARTICLE;
        EXPECT_GT(water, 0u) << where;
        EXPECT_GT(brute.list.size(), water + 50) << where;
        TakeFields(m_sim.GetParticles());
    }
}

// Chunks kept from one call to the next, through changes of the thread count and of the pairs,
// give the serial contacts every time; each call's contacts are the list's alone.
TEST_F(ParallelNarrowPhaseTest, KeptChunksGiveTheSerialContactsCallAfterCall)
{
    struct Row
    {
        const char* name;
        int numThreads;
        size_t pairs;
    };
    const Row rows[] = {
        {"4 threads", 4, 120},  {"again", 4, 120},       {"2 threads", 2, 120},
        {"more pairs", 3, 300}, {"fewer pairs", 4, 150},
    };
    physics::NarrowPhaseChunks chunks;
    for (const Row& row : rows)
    {
        m_sim.Clear();
        AddCirclePairs(row.pairs);
        UseThreads(row.numThreads);
        const physics::GeomPairSet& pairs = UpdatedPairs();
        ContactList serial;
        physics::NarrowPhase::Collide(pairs, serial.list);
        ContactList parallel;
        EXPECT_EQ(size_t(row.numThreads) - 1,
                  physics::NarrowPhase::CollideParallelized(pairs, parallel.list, nullptr, &chunks))
            << row.name;
        ExpectSameList(serial.list, parallel.list, row.name);
    }
}

// One long polygon under a row of circles: its pairs reach every chunk, and no chunk finds
// its world data or maps missing.
TEST_F(ParallelNarrowPhaseTest, PolygonsReachTheChunksWithTheirDataBuilt)
{
    Vec2 offset;
    const physics::PolygonMeshPtr mesh =
        Request({Rectangle(40, 1)}, physics::PolygonMesh::LAZY_MAPS, &offset);
    const PolygonPtr floor(new Polygon(mesh, offset));
    testsupport::Place(*floor, Vec2(20, 0.5f), 0);
    AddShape(floor, true);
    for (int i = 0; i < 150; ++i)
        AddShape(GeomPtr(new Circle(0.15f, Vec2(0.25f + 0.26f * float(i), 1.1f))));
    ASSERT_FALSE(mesh->MapsCalculated());

    UseThreads(4);
    const physics::GeomPairSet& pairs = UpdatedPairs();
    ContactList parallel;
    EXPECT_EQ(3u, physics::NarrowPhase::CollideParallelized(pairs, parallel.list));
    EXPECT_TRUE(mesh->MapsCalculated());
    ContactList serial;
    physics::NarrowPhase::Collide(pairs, serial.list);
    ExpectSameList(serial.list, parallel.list, "floor");
    EXPECT_GE(serial.list.size(), 150u);
}

// The step's contact search takes the pool from two threads on: a polygon far from everything
// has its maps built there and only there, and the step keeps the same contacts in the same
// order.
TEST_F(ParallelNarrowPhaseTest, TheStepsContactSearchUsesThePoolFromTwoThreads)
{
    AddCirclePairs(150);
    Vec2 offset;
    const physics::PolygonMeshPtr mesh =
        Request({Rectangle(2, 1)}, physics::PolygonMesh::LAZY_MAPS, &offset);
    const PolygonPtr loner(new Polygon(mesh, offset));
    testsupport::Place(*loner, Vec2(0, 100), 0);
    AddShape(loner);
    std::vector<physics::ContactKey> serial;
    for (const int numThreads : {1, 4})
    {
        const std::string where = std::to_string(numThreads) + " threads";
        UseThreads(numThreads);
        m_sim.CalcContacts();
        EXPECT_EQ(numThreads > 1, mesh->MapsCalculated()) << where;
        std::vector<physics::ContactKey> keys;
        for (const physics::ContactPtr& contact : m_sim.GetContacts())
            keys.push_back(contact->m_key);
        EXPECT_LE(150u, keys.size()) << where;
        if (numThreads == 1)
            serial = keys;
        else
            EXPECT_EQ(serial, keys) << where;
    }
}

} // namespace
