/*
 * Checks how the simulation turns frame time into steps, and what one step does and in which
 * order. Frames enter through Update, which works off a time debt in steps of fixed length; other
 * tests call Step or a single phase of it, such as CalcContacts or IntegratePosition. Step
 * listeners, bodies and boxes that record their calls make the order visible from outside.
 * Listeners hold references to locals of the tests, so they must be gone before the simulation
 * steps again without those locals.
 */
#include "SimulationFixture.h"
#include "support/FakeClock.h"

#include <SDL_thread.h>
#include <SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <stdexcept>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::ContactKey;
using physics::GeomPtr;

class StepTest : public testsupport::WorldTest
{
protected:
    // Steps taken while the test watches, full and not full.
    struct StepCount
    {
        int full = 0;
        int notFull = 0;
    };

    // Counts the steps, and runs the callback at each.
    void CountSteps(StepCount& count, std::function<void()> eachStep = nullptr)
    {
        // The count is held by reference and must live as long as steps are taken; the callback is
        // copied.
        Listen(
            [&count, eachStep](int, math::real stepLength)
            {
                // A step that is not full reports a length of zero, which is how the two kinds are
                // told apart.
                ++(stepLength > 0 ? count.full : count.notFull);
                if (eachStep)
                    eachStep();
            });
    }

    std::vector<ContactKey> ContactKeys() const
    {
        std::vector<ContactKey> keys;
        for (const physics::ContactPtr& contact : m_sim.GetContacts())
            keys.push_back(contact->m_key);
        return keys;
    }

    // The total since the last flush, so a test that wants the events of one step takes a
    // difference.
    size_t EventCount() const { return physics::EventManager::GetInstance()->GetEventCount(); }
};

// Each step takes timeDelta off the debt until it is no longer positive. A frame of 0.025 s leaves
// 0.015, 0.005 and then -0.005 s, hence three steps with the overshoot kept.
TEST_F(StepTest, UpdateWorksOffTheScaledFrameTimeWithinTheBudget)
{
    const float nan = std::nanf("");
    const float inf = math::Infinity();
    // The clock advances by stepMs at each step, which stands for the time the step costs. The
    // debt, the text and the time factor are those after the update.
    struct Row
    {
        const char* name;
        bool running;
        float timeFactor;
        float timeDelta;
        float frameTime;
        float budget;
        uint32_t stepMs;
        int fullSteps;
        int notFullSteps;
        double debt;
        const char* head;
        float factorAfter;
    };
    // A factor of 2 turns 0.02 s into 0.04 s and so four steps. In the budget row two of five
    // steps run, which gives 40%, and the debt is set to zero and not carried over. The frozen
    // rows still take one step of zero length, so listeners are told.
    const Row rows[] = {
        {"three steps, the overshoot carried", true, 1, 0.01f, 0.025f, 1, 0, 3, 0, -0.005,
         "100% realtime.\n", 1},
        {"no frame time, no step", true, 1, 0.01f, 0, 1, 0, 0, 0, 0, "100% realtime.\n", 1},
        {"twice as fast", true, 2, 0.01f, 0.02f, 1, 0, 4, 0, 0, "100% realtime.\n", 2},
        // 20 + 625 + 20 ms fits 680 ms, 40 + 625 + 20 does not: two of five steps.
        {"the budget drops the rest", true, 1, 0.125f, 0.625f, 0.68f, 20, 2, 0, 0,
         " 40% realtime\n", 1},
        {"paused", false, 1, 0.01f, 0.025f, 1, 0, 0, 1, 0, "Frozen\n", 1},
        {"nearly frozen", true, 1e-8f, 0.01f, 0.025f, 1, 0, 0, 1, 0, "Frozen\n", 1e-8f},
        {"backwards is frozen", true, -1, 0.01f, 0.025f, 1, 0, 0, 1, 0, "Frozen\n", 0},
        {"NaN is frozen", true, nan, 0.01f, 0.025f, 1, 0, 0, 1, 0, "Frozen\n", 0},
        {"infinite is frozen", true, inf, 0.01f, 0.025f, 1, 0, 0, 1, 0, "Frozen\n", 0},
    };
    for (const Row& row : rows)
    {
        // The rows expect time and debt counted from zero, so nothing may be left of the row
        // before.
        m_sim.Clear();
        // The listener of the row before refers to a clock and a count that no longer exist, so it
        // must go before the next step.
        m_sim.m_postIntListeners.clear();
        testsupport::FakeClock clock(1000);
        StepCount count;
        CountSteps(count, [&clock, &row] { clock.Advance(row.stepMs); });
        m_sim.m_running = row.running;
        m_sim.m_timeFactor = row.timeFactor;
        m_sim.m_timeDelta = row.timeDelta;
        m_sim.m_frameBudget = row.budget;
        m_sim.Update(row.frameTime);
        EXPECT_EQ(row.fullSteps, count.full) << row.name;
        EXPECT_EQ(row.notFullSteps, count.notFull) << row.name;
        EXPECT_NEAR(row.debt, m_sim.GetTimeDebt(), 1e-6) << row.name;
        EXPECT_NEAR(row.fullSteps * row.timeDelta, m_sim.m_time, 1e-6) << row.name;
        EXPECT_EQ(row.head, InfoHead()) << row.name;
        // A negative, NaN or infinite factor is replaced by 0. The tiny one freezes the simulation
        // too but keeps its value.
        EXPECT_EQ(row.factorAfter, m_sim.m_timeFactor.Get()) << row.name;
    }
    // Frozen frames leave the ratio of the last running one.
    EXPECT_FLOAT_EQ(0.4f, m_sim.GetRealtimeRatio());
}

TEST_F(StepTest, TheOvershootOfOneFrameIsWorkedOffInTheNext)
{
    StepCount count;
    CountSteps(count);
    // A budget far above what these few steps take, since the clock is not a fake one here.
    m_sim.m_frameBudget = 1;
    m_sim.Update(0.025f);
    EXPECT_EQ(3, count.full);
    // 0.01 s more leaves 0.005 s of debt: one step, and the debt is negative again.
    m_sim.Update(0.01f);
    EXPECT_EQ(4, count.full);
    EXPECT_NEAR(-0.005, m_sim.GetTimeDebt(), 1e-6);
    // A frame of no time takes no step while the debt is not positive.
    m_sim.Update(0);
    EXPECT_EQ(4, count.full);
    EXPECT_EQ("100% realtime.\n", InfoHead());
    EXPECT_FLOAT_EQ(1, m_sim.GetRealtimeRatio());
}

TEST_F(StepTest, ASingleStepIsFullWhilePausedAndOwesNothingToTheClock)
{
    std::vector<math::real> lengths;
    Listen([&lengths](int, math::real stepLength) { lengths.push_back(stepLength); });
    m_sim.m_running = false;
    m_sim.SingleStep();
    // One step of full length, although the simulation is paused.
    EXPECT_EQ(std::vector<math::real>{0.01f}, lengths);
    EXPECT_FLOAT_EQ(0.01f, float(m_sim.m_time));
    // The step was not paid for by frame time and must leave no debt in either direction.
    EXPECT_EQ(0, m_sim.GetTimeDebt());
    EXPECT_EQ(0u, m_sim.GetInfo().find("Step by stepSimulation time = 0.01\n")) << m_sim.GetInfo();
    // Paused frames neither step fully nor move the clock.
    m_sim.Update(0.5f);
    // The paused frame adds one step of length zero, however long the frame was.
    EXPECT_EQ((std::vector<math::real>{0.01f, 0}), lengths);
    EXPECT_FLOAT_EQ(0.01f, float(m_sim.m_time));
}

TEST_F(StepTest, AStepListenerThatThrowsIsLoggedAndRemovedAndTheOthersAreStillTold)
{
    int good = 0;
    int failing = 0;
    int strange = 0;
    int added = 0;
    int leaving = 0;
    Listen([&](int, math::real) { ++good; });
    Listen(
        [&](int, math::real)
        {
            ++failing;
            throw std::runtime_error("bad step");
        });
    Listen(
        [&](int, math::real)
        {
            ++strange;
            // Not derived from std::exception, so there is no message to log and the text says
            // "unknown exception".
            throw 42;
        });
    // Listeners may register others and remove themselves while they are told.
    physics::StepListenerPtr adder;
    // Declared before it is assigned, because the callback refers to the pointer that holds its
    // own listener.
    adder = Listen(
        [&](int, math::real)
        {
            Listen([&](int, math::real) { ++added; });
            m_sim.m_postIntListeners.erase(adder);
            // The set and this pointer have both let go now, so the step must hold a reference of
            // its own while the callback runs.
            adder.Reset(nullptr);
        });
    physics::StepListenerPtr self;
    self = Listen(
        [&](int, math::real)
        {
            m_sim.m_postIntListeners.erase(self);
            self.Reset(nullptr);
            // Counted after letting go on purpose: this reads the callback's captures, which must
            // still be alive.
            ++leaving;
        });
    m_log.Clear();
    for (int i = 0; i < 3; ++i)
        m_sim.Step(true);
    // Three steps: the two that throw and the two that leave run once, the one added in the first
    // step runs in the other two. What stays registered is the good listener and the added one.
    EXPECT_EQ(3, good);
    EXPECT_EQ(1, failing);
    EXPECT_EQ(1, strange);
    EXPECT_EQ(2, added) << "told from the step after it was registered";
    EXPECT_EQ(1, leaving);
    EXPECT_EQ(2u, m_sim.m_postIntListeners.size());
    // The set's order is that of the listeners' addresses.
    util::StringList texts = m_log.Texts();
    // Sorted, so that the comparison does not depend on which of the two was called first.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((util::StringList{"Post-int OnStep threw an exception: bad step",
                                "Post-int OnStep threw an exception: unknown exception"}),
              texts);
}

// Writes what the step does to it into a trace.
class RecordingBody : public physics::Body
{
public:
    // Stands for the integration in the trace, as Refresh below stands for the propagation. The
    // base class does its work first, so the step behaves as with a plain body.
    void UpdateTransform() override
    {
        Body::UpdateTransform();
        Record("integrate");
    }
    void Refresh() override
    {
        Body::Refresh();
        Record("propagate");
    }
    void Record(const std::string& entry) const
    {
        // Equal entries in a row become one, since a phase may call the same method several times.
        // Without a trace nothing is recorded.
        if (m_trace && (m_trace->empty() || m_trace->back() != entry))
            m_trace->push_back(entry);
    }

    std::vector<std::string>* m_trace = nullptr;
};

// Its bounds are asked for by the broad phase of every contact search.
class RecordingBox : public physics::Box
{
public:
    RecordingBox() : Box(Vec2(1, 1), Vec2(0, 0)) {}
    math::BoundingBox2 GetBoundingBox() const override
    {
        // Holds only because the test puts this box on a RecordingBody; on another body the cast
        // would be undefined behaviour.
        const auto* body = static_cast<const RecordingBody*>(GetBodyPtr());
        // The number of force records tells whether the step had cleared them before it searched
        // for contacts.
        body->Record("contacts, " + std::to_string(body->m_appliedForces.size()) + " records");
        return Box::GetBoundingBox();
    }
};

TEST_F(StepTest, AStepRunsItsPhasesInOrderAndOneNotFullOnlyRefreshesContacts)
{
    const util::SharedPtr<RecordingBody> body(new RecordingBody());
    m_bodies.push_back(body);
    body->SetGeom(GeomPtr(new RecordingBox()));
    m_sim.AddBody(body);
    // Without drag the step keeps the force it was given.
    m_sim.m_airSwitch = false;
    std::vector<std::string> trace;
    Listen(
        [&](int stage, math::real stepLength)
        {
            trace.push_back("listener " + std::to_string(stage) + " " + std::to_string(stepLength) +
                            ", force " + testsupport::Show(body->m_force) + " before " +
                            testsupport::Show(body->m_prevForce));
        });
    // Gives the body a velocity, a force and one matching force record. The trace is attached
    // last, so that setting up leaves no entries.
    const auto prepare = [&]
    {
        body->m_vel = Vec2(1, 0);
        body->m_force = Vec2(2, 3);
        body->m_appliedForces.clear();
        body->m_appliedForces.push_back(
            physics::AppliedForce{Vec2(0, 0), Vec2(2, 3), physics::FORCE_GRAVITY});
        trace.clear();
        body->m_trace = &trace;
    };
    // What a step that is not full must leave: the force is still there and has not become the
    // previous one.
    const std::string forces = ", force (2.000000, 3.000000) before (0.000000, 0.000000)";
    struct Row
    {
        const char* name;
        bool full;
        bool forceContacts;
        std::vector<std::string> trace;
    };
    // In the full step the records are cleared before the contact search, and the force has moved
    // to the previous force by the time the listener is told. The other two rows show that the
    // search runs in a step that is not full only if it is asked for, and that it then finds the
    // record still there.
    const Row rows[] = {
        {"full",
         true,
         false,
         {"integrate", "contacts, 0 records", "propagate",
          "listener 1 0.010000, force (0.000000, 0.000000) before (2.000000, 3.000000)"}},
        {"not full", false, false, {"listener 1 0.000000" + forces}},
        {"not full, contacts asked for",
         false,
         true,
         {"contacts, 1 records", "listener 1 0.000000" + forces}},
    };
    for (const Row& row : rows)
    {
        // The full row leaves (2, 3) here, which would show in the text of the next row.
        body->m_prevForce = Vec2(0, 0);
        m_sim.m_forceContactCalculations = row.forceContacts;
        prepare();
        m_sim.Step(row.full);
        // Detached before the body is put back below, or that would be recorded as an integration.
        body->m_trace = nullptr;
        EXPECT_EQ(row.trace, trace) << row.name;
        // A velocity of 1 for 0.01 s, and no movement when the step is not full.
        EXPECT_FLOAT_EQ(row.full ? 0.01f : 0, body->m_pos.x) << row.name;
        body->m_pos = Vec2(0, 0);
        body->UpdateTransform();
    }

    // The flush comes first: a body gone bad is out before it could be integrated.
    const BodyPtr bad = AddBody(MakeBox(Vec2(5, 0)));
    bad->m_vel = Vec2(std::nanf(""), 0);
    m_sim.Step(false);
    EXPECT_TRUE(m_sim.HasSolidBody(bad)) << "a step that is not full does not flush";
    m_sim.Step(true);
    EXPECT_FALSE(m_sim.HasSolidBody(bad));
    // The position would be NaN if the velocity had been integrated even once.
    EXPECT_EQ(Vec2(5, 0), bad->m_pos);
}

TEST_F(StepTest, AShapeTouchingAKillerGoesBadAndItsContactGoes)
{
    struct Flags
    {
        bool killer;
        bool immortal;
    };
    struct Row
    {
        const char* name;
        Flags a;
        Flags b;
        bool aBad;
        bool bBad;
    };
    // A shape goes bad when the other one is a killer and it is not immortal itself; being a
    // killer does not protect it. One bad shape is enough to remove the contact.
    const Row rows[] = {
        {"no killer", {false, false}, {false, false}, false, false},
        {"a killer kills", {true, false}, {false, false}, false, true},
        {"the other way round", {false, false}, {true, false}, true, false},
        {"the immortal survives", {true, false}, {false, true}, false, false},
        {"two killers", {true, false}, {true, false}, true, true},
        {"two immortal killers", {true, true}, {true, true}, false, false},
        {"an immortal killer", {true, true}, {true, false}, false, true},
    };
    size_t touching = 0;
    for (const Row& row : rows)
    {
        m_sim.Clear();
        // Unit boxes half a unit apart, so they overlap in each row.
        const GeomPtr a = MakeBox(Vec2(0, 0));
        const GeomPtr b = MakeBox(Vec2(0.5f, 0));
        a->SetKiller(row.a.killer);
        a->SetImmortal(row.a.immortal);
        b->SetKiller(row.b.killer);
        b->SetImmortal(row.b.immortal);
        const BodyPtr bodyA = AddBody(a);
        const BodyPtr bodyB = AddBody(b);
        m_sim.CalcContacts();
        // The first row has no killer and gives the number of contacts the pair makes. It must
        // stay first, as the other rows are measured against it.
        if (!touching)
            touching = m_sim.GetContacts().size();
        ASSERT_LT(0u, touching);
        const bool killed = row.aBad || row.bBad;
        EXPECT_EQ(killed ? 0 : touching, m_sim.GetContacts().size()) << row.name;
        EXPECT_EQ(row.aBad, a->m_bad) << row.name;
        EXPECT_EQ(row.bBad, b->m_bad) << row.name;
        // The next flush takes the bad shape, and with it its body, out of the world.
        m_sim.FlushBadStuff();
        EXPECT_EQ(!row.aBad, m_sim.HasSolidBody(bodyA)) << row.name;
        EXPECT_EQ(!row.bBad, m_sim.HasSolidBody(bodyB)) << row.name;
        EXPECT_EQ(!row.bBad, m_sim.HasGeom(b)) << row.name;
    }
}

TEST_F(StepTest, TheKillerSearchMovesTheLastContactIntoTheSlotOfARemovedOne)
{
    std::map<int32_t, GeomPtr> byID;
    // Three overlapping pairs, too far from each other to touch, so a killer removes the contacts
    // of its own pair and leaves the others.
    for (float x : {0.0f, 10.0f, 20.0f})
        for (float dx : {0.0f, 0.5f})
        {
            const GeomPtr geom = MakeBox(Vec2(x + dx, 0));
            byID[geom->GetGeomID()] = geom;
            AddBody(geom);
        }
    m_sim.CalcContacts();
    const std::vector<ContactKey> before = ContactKeys();
    ASSERT_LE(3u, before.size());
    // Taken from the first contact, so that there are later ones to move into the gap.
    const uint32_t killerID = before.front().lowerID;
    const auto killed = [killerID](const ContactKey& key)
    { return key.lowerID == killerID || key.higherID == killerID; };

    // Repeats the removal by hand. The slot is looked at again after the last key has moved in,
    // since that key may have to go as well. From A B C with A removed this gives C B, where
    // keeping the order would give B C.
    std::vector<ContactKey> expected = before;
    for (size_t i = 0; i < expected.size();)
    {
        if (!killed(expected[i]))
        {
            ++i;
            continue;
        }
        expected[i] = expected.back();
        expected.pop_back();
    }
    std::vector<ContactKey> kept;
    std::copy_if(before.begin(), before.end(), std::back_inserter(kept),
                 [&](const ContactKey& key) { return !killed(key); });
    ASSERT_NE(kept, expected) << "the table must tell the swap from keeping the order";

    // Set only now, so that the first search could list all contacts. The second one finds them
    // again and removes those of the killer.
    byID.at(int32_t(killerID))->SetKiller(true);
    m_sim.CalcContacts();
    EXPECT_EQ(expected, ContactKeys());
}

TEST_F(StepTest, APersistentContactRaisesItsEventOnlyInItsFirstStep)
{
    AddBody(MakeBox(Vec2(0, 0)));
    const BodyPtr mover = AddBody(MakeBox(Vec2(0.5f, 0)));
    // The shapes follow the body only when the transform is updated. Each row sets the position
    // anew, which also undoes what the last step moved.
    const auto moveTo = [&](Vec2 position)
    {
        mover->m_pos = position;
        mover->UpdateTransform();
    };
    struct Row
    {
        const char* name;
        Vec2 position;
        bool touching;
        bool newEvents;
    };
    // The third row shows that an event does not come back later in a lasting contact. The row
    // apart empties the cache, so the next touch counts as new.
    const Row rows[] = {
        {"first touch", Vec2(0.5f, 0), true, true},
        {"still touching", Vec2(0.5f, 0), true, false},
        {"still touching once more", Vec2(0.5f, 0), true, false},
        {"apart", Vec2(5, 0), false, false},
        {"touching again", Vec2(0.5f, 0), true, true},
    };
    size_t touching = 0;
    for (const Row& row : rows)
    {
        moveTo(row.position);
        const size_t eventsBefore = EventCount();
        m_sim.Step(true);
        const std::vector<physics::ContactPtr>& contacts = m_sim.GetContacts();
        if (!touching)
            touching = contacts.size();
        EXPECT_EQ(row.touching ? touching : 0, contacts.size()) << row.name;
        EXPECT_EQ(row.newEvents ? touching : 0, EventCount() - eventsBefore) << row.name;
        // Counts the contacts that were found in the cache of the step before, which is why it is
        // zero whenever events are raised.
        EXPECT_EQ(row.touching && !row.newEvents ? touching : 0, m_sim.GetNumCachedContacts())
            << row.name;
        // The cache holds exactly this step's contacts, for the next one.
        EXPECT_EQ(contacts.size(), m_sim.GetContactCache().size()) << row.name;
        for (const physics::ContactPtr& contact : contacts)
        {
            const auto cached = m_sim.GetContactCache().find(contact->m_key);
            ASSERT_TRUE(cached != m_sim.GetContactCache().end()) << row.name;
            // The same object and not an equal copy.
            EXPECT_EQ(contact, cached->second) << row.name;
        }
    }
    // Each event names the contact's shapes in the contact's order.
    const std::vector<physics::CollisionEvent>& events =
        physics::EventManager::GetInstance()->GetEvents();
    // Two of the rows raise events, and nothing empties the queue during the test.
    ASSERT_EQ(2 * touching, events.size());
    for (const physics::CollisionEvent& event : events)
    {
        EXPECT_EQ(event.contact->m_geomA, event.a.Get());
        EXPECT_EQ(event.contact->m_geomB, event.b.Get());
    }
    EXPECT_EQ(m_sim.GetContacts().back(), events.back().contact);
}

// Notes the thread that moved it.
class ThreadRecordingBody : public physics::Body
{
public:
    void UpdateTransform() override
    {
        Body::UpdateTransform();
        // Noted by the thread that runs the update, so after an integration it tells who moved the
        // body.
        m_thread = SDL_ThreadID();
    }

    Uint32 m_thread = 0;
};

// Compares an integration on one thread with one on several. MakeBodies fills the world, Start
// gives the bodies the same initial state each time, and Integrate runs just the movement of a
// step. Poses and ChunkSizes then read the result and who did the work.
class IntegrationTest : public StepTest
{
protected:
    // The shape's position is included, because it is derived from the body and must have been
    // updated along with it.
    struct Pose
    {
        Vec2 pos;
        math::real angle;
        Vec2 shapePos;
    };

    void MakeBodies(size_t count)
    {
        m_sim.Clear();
        m_moving.clear();
        for (size_t i = 0; i < count; ++i)
        {
            const util::SharedPtr<ThreadRecordingBody> body(new ThreadRecordingBody());
            m_bodies.push_back(body);
            // Spaced by 1 with a radius of 0.25, so the circles do not touch.
            body->SetGeom(GeomPtr(new physics::Circle(0.25f, Vec2(float(i), 0))));
            m_sim.AddBody(body);
            m_moving.push_back(body);
        }
    }

    // Uneven velocities, so that rounding differs from body to body.
    void Start()
    {
        for (size_t i = 0; i < m_moving.size(); ++i)
        {
            ThreadRecordingBody& body = *m_moving[i];
            body.m_pos = Vec2(float(i), 0);
            body.m_angle = 0.1f * float(i);
            body.m_vel = Vec2(0.37f * float(i), 1.0f / float(i + 3));
            body.m_angVel = 3.3f - 0.07f * float(i);
            body.UpdateTransform();
            // Must come after UpdateTransform, which notes this thread. Zero then means not moved
            // since.
            body.m_thread = 0;
        }
    }

    void Integrate(int numThreads)
    {
        threads::ThreadPool& pool = *threads::ThreadPool::GetInstance();
        pool.SetNumThreads(numThreads);
        // A thread posts its last work before it clears its work flag.
        const size_t wanted = std::min(size_t(std::max(numThreads, 0)), pool.GetThreads().size());
        for (int i = 0; i < 10000 && pool.GetIdleThreadCount() < wanted; ++i)
            SDL_Delay(1);
        ASSERT_EQ(wanted, pool.GetIdleThreadCount());
        // The integration works on the collected objects, so they are gathered first, as the
        // bodies may have been replaced.
        m_sim.CollectStepObjects();
        m_sim.IntegratePosition(0.01f);
    }

    std::vector<Pose> Poses() const
    {
        std::vector<Pose> poses;
        for (const util::SharedPtr<ThreadRecordingBody>& body : m_moving)
            poses.push_back(Pose{body->m_pos, body->m_angle, (*body->GetGeoms().begin())->m_pos});
        return poses;
    }

    // Lengths of the runs of consecutive step objects moved by one thread; the static world
    // body, which stays, goes with the first run. lastHere: this thread moved the last run.
    std::vector<size_t> ChunkSizes(bool& lastHere) const
    {
        std::vector<size_t> sizes;
        std::vector<Uint32> movers;
        for (const util::SharedPtr<ThreadRecordingBody>& body : m_moving)
        {
            // Neighbours in the list with the same mover belong to one chunk. A change of thread
            // opens the next one.
            if (movers.empty() || movers.back() != body->m_thread)
            {
                movers.push_back(body->m_thread);
                sizes.push_back(0);
            }
            ++sizes.back();
        }
        // Needs at least one moving body, or there would be no first run.
        ++sizes.front();
        // Read before the sort below, which loses the order of the runs.
        lastHere = !movers.empty() && movers.back() == SDL_ThreadID();
        // Once sorted, a thread that moved two separate runs would show up as two equal
        // neighbours.
        std::sort(movers.begin(), movers.end());
        EXPECT_EQ(movers.end(), std::unique(movers.begin(), movers.end()))
            << "each thread moves one run of objects";
        return sizes;
    }

    std::vector<util::SharedPtr<ThreadRecordingBody>> m_moving;
};

TEST_F(IntegrationTest, MoreThanAHundredObjectsSplitOverTheIdleThreadsWithTheSerialResult)
{
    struct Row
    {
        size_t bodies;
        int numThreads;
        std::vector<size_t> chunks;
    };
    // The world body is one of the objects. The caller moves the last chunk itself.
    const Row rows[] = {
        {99, 4, {100}},
        {100, 1, {101}},
        {100, 2, {51, 50}},
        {100, 4, {26, 26, 26, 23}},
    };
    for (const Row& row : rows)
    {
        const std::string name =
            std::to_string(row.bodies + 1) + " objects, " + std::to_string(row.numThreads);
        MakeBodies(row.bodies);
        ASSERT_EQ(row.bodies + 1, m_sim.GetBodyCount());
        Start();
        Integrate(1);
        const std::vector<Pose> serial = Poses();
        // Back to the same start, so that both integrations have the same input.
        Start();
        Integrate(row.numThreads);
        bool lastHere = false;
        EXPECT_EQ(row.chunks, ChunkSizes(lastHere)) << name;
        EXPECT_TRUE(lastHere) << name;
        const std::vector<Pose> poses = Poses();
        ASSERT_EQ(serial.size(), poses.size());
        // Compared byte by byte, so a difference in the last bit of a float would fail too.
        EXPECT_EQ(0, std::memcmp(serial.data(), poses.data(), serial.size() * sizeof(Pose)))
            << name;
        // Guards against two equal results that come from nothing having moved. The first body
        // rises at 1/3 per second.
        EXPECT_NE(serial.front().pos.y, 0) << "the bodies moved";
    }
}

TEST_F(IntegrationTest, ImmovableObjectsStayWhereTheyAre)
{
    MakeBodies(2);
    Start();
    // Set after Start, which has given this body an angle speed and a velocity upwards that would
    // otherwise move it.
    m_moving[0]->m_static = true;
    m_sim.CollectStepObjects();
    m_sim.IntegratePosition(0.5f);
    EXPECT_EQ(Vec2(0, 0), m_moving[0]->m_pos);
    EXPECT_EQ(0u, m_moving[0]->m_thread) << "not even re-placed";
    // Body 1 starts at x = 1 with velocity (0.37, 0.25), so half a second takes it to 1.185 and
    // 0.125.
    EXPECT_FLOAT_EQ(1.185f, m_moving[1]->m_pos.x);
    EXPECT_FLOAT_EQ(0.125f, m_moving[1]->m_pos.y);
    // The angle is kept in (-pi, pi].
    EXPECT_FLOAT_EQ(0.1f + 0.5f * 3.23f, m_moving[1]->m_angle);
    EXPECT_EQ(Vec2(0, 0), m_sim.GetWorldBody()->m_pos);
}

} // namespace
