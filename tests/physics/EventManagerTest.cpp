/*
 * Checks how the event manager queues collisions and delivers them to the listeners of the two
 * shapes involved. Tests add events directly, or let the simulation's contact search add them,
 * then call Flush, which calls the listeners of the first shape and then those of the second.
 * Callbacks write down what they hear, so a test can compare the order, the arguments and the
 * contacts. The event manager is a singleton shared between tests, so each test here leaves its
 * queue empty.
 */
#include "SimulationFixture.h"

#include <functional>
#include <stdexcept>

namespace
{

using math::Vec2;
using physics::AbstractGeom;
using physics::Contact;
using physics::GeomPtr;

// Runs a callback with what it is told.
class CallbackCollideListener : public physics::CollideListener
{
public:
    using Callback = std::function<void(AbstractGeom*, AbstractGeom*, Contact*)>;

    // Takes the callback by value and moves it in, so a lambda passed here is not copied again.
    explicit CallbackCollideListener(Callback callback) : m_callback(std::move(callback)) {}
    void OnCollide(AbstractGeom* self, AbstractGeom* other, Contact* contact) override
    {
        m_callback(self, other, contact);
    }

private:
    Callback m_callback;
};

class EventManagerTest : public testsupport::WorldTest
{
protected:
    // The callbacks capture the fixture or a test's locals, so the shapes drop them before the
    // fixture's members go away.
    ~EventManagerTest() override
    {
        for (const GeomPtr& geom : m_geoms)
            geom->m_collideListeners.clear();
    }

    // The order of creation fixes a shape's letter in the trace: the first is A, the second B. The
    // circles have radius 1, so two of them overlap when their centres are less than 2 apart.
    GeomPtr MakeShape(Vec2 position)
    {
        m_geoms.push_back(GeomPtr(new physics::Circle(1, position)));
        return m_geoms.back();
    }

    static void Listen(const GeomPtr& geom, CallbackCollideListener::Callback callback)
    {
        geom->m_collideListeners.insert(
            physics::CollideListenerPtr(new CallbackCollideListener(std::move(callback))));
    }

    // Writes "name: self other" for every call.
    void Record(const GeomPtr& geom, const std::string& name)
    {
        // The name is captured by value because the callback runs long after Record has returned.
        Listen(geom,
               [this, name](AbstractGeom* self, AbstractGeom* other, Contact* contact)
               {
                   m_trace.push_back(name + ": " + NameOf(self) + " " + NameOf(other));
                   m_contactsSeen.push_back(contact);
               });
    }

    // Compares addresses only, and gives "?" for a shape that MakeShape did not make or that has
    // left m_geoms.
    std::string NameOf(const AbstractGeom* geom) const
    {
        for (size_t i = 0; i < m_geoms.size(); ++i)
            if (m_geoms[i].Get() == geom)
                return std::string(1, char('A' + i));
        return "?";
    }

    // The contact has no bodies and its position, normal and depth are arbitrary: the tests that
    // use it look only at which contact arrives.
    static util::SharedPtr<Contact> MakeContact(const GeomPtr& a, const GeomPtr& b)
    {
        return util::SharedPtr<Contact>(
            new Contact(nullptr, a.Get(), nullptr, b.Get(), 0, Vec2(0, 0), Vec2(1, 0), 0.1f));
    }

    physics::EventManager& Events() { return *physics::EventManager::GetInstance(); }

    std::vector<GeomPtr> m_geoms;
    std::vector<std::string> m_trace;
    // Grows in step with m_trace, so entry i is the contact that came with line i of the trace.
    std::vector<Contact*> m_contactsSeen;
};

// Both events have B as their second shape. A listener gets its own shape as self, so B hears "B
// A" and then "B C", although B was queued second both times.
TEST_F(EventManagerTest, TheFirstShapesListenersHearFirstAndTheQueueEmpties)
{
    const GeomPtr a = MakeShape(Vec2(0, 0));
    const GeomPtr b = MakeShape(Vec2(1, 0));
    const GeomPtr c = MakeShape(Vec2(5, 0));
    Record(a, "a");
    Record(b, "b");
    const util::SharedPtr<Contact> ab = MakeContact(a, b);
    const util::SharedPtr<Contact> cb = MakeContact(c, b);
    Events().AddEvent(a.Get(), b.Get(), ab.Get());
    Events().AddEvent(c.Get(), b.Get(), cb.Get());
    EXPECT_EQ(2u, Events().GetEventCount());
    Events().Flush();
    // C has no listeners and adds nothing.
    EXPECT_EQ((std::vector<std::string>{"a: A B", "b: B A", "b: B C"}), m_trace);
    EXPECT_EQ((std::vector<Contact*>{ab.Get(), ab.Get(), cb.Get()}), m_contactsSeen);
    EXPECT_EQ(0u, Events().GetEventCount());
    // Flushing the empty queue must not deliver the old events again.
    Events().Flush();
    EXPECT_EQ(3u, m_trace.size());
}

TEST_F(EventManagerTest, EventsQueuedDuringTheFlushAreDeliveredByIt)
{
    const GeomPtr a = MakeShape(Vec2(0, 0));
    const GeomPtr b = MakeShape(Vec2(1, 0));
    const util::SharedPtr<Contact> contact = MakeContact(a, b);
    int calls = 0;
    // The first call queues a hundred more, which moves the queue's storage.
    Listen(a,
           [&](AbstractGeom* self, AbstractGeom* other, Contact* c)
           {
               // The counter goes up before the test, so only the first call queues more;
               // otherwise the flush would never end. The total is 1 + 100 = 101.
               if (++calls == 1)
                   for (int i = 0; i < 100; ++i)
                       Events().AddEvent(self, other, c);
           });
    Events().AddEvent(a.Get(), b.Get(), contact.Get());
    Events().Flush();
    EXPECT_EQ(101, calls);
    EXPECT_EQ(0u, Events().GetEventCount());
}

// One listener throws a std::exception and another a plain int, which need separate handlers. Two
// events with both throwers give two reports of each kind, and the trace holds whatever order the
// three listeners of A are called in.
TEST_F(EventManagerTest, AThrowingListenerIsReportedAndTheOthersStillHear)
{
    const GeomPtr a = MakeShape(Vec2(0, 0));
    const GeomPtr b = MakeShape(Vec2(1, 0));
    Listen(a, [](AbstractGeom*, AbstractGeom*, Contact*) { throw std::runtime_error("boom"); });
    Listen(a, [](AbstractGeom*, AbstractGeom*, Contact*) { throw 7; });
    Record(a, "a");
    Record(b, "b");
    const util::SharedPtr<Contact> contact = MakeContact(a, b);
    for (int i = 0; i < 2; ++i)
        Events().AddEvent(a.Get(), b.Get(), contact.Get());
    m_log.Clear();
    Events().Flush();
    EXPECT_EQ((std::vector<std::string>{"a: A B", "b: B A", "a: A B", "b: B A"}), m_trace);
    int reported = 0;
    int unknown = 0;
    for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
    {
        // A result of 0 means that the entry starts with this text; anything may follow it.
        reported += entry.text.find("Caught exception: boom") == 0;
        unknown += entry.text.find("Caught an unknown exception") == 0;
    }
    EXPECT_EQ(2, reported);
    EXPECT_EQ(2, unknown);
    EXPECT_EQ(0u, Events().GetEventCount());
}

TEST_F(EventManagerTest, AnEventKeepsItsShapesAndContactAliveUntilDelivered)
{
    const GeomPtr a = MakeShape(Vec2(0, 0));
    // Not const, as the test has to let go of it below. At 1.5 apart the circles overlap, so the
    // contact search queues one event.
    GeomPtr b = MakeShape(Vec2(1.5f, 0));
    AddBody(a);
    const physics::BodyPtr bodyB = AddBody(b);
    int id = -1;
    Listen(b,
           [&](AbstractGeom* self, AbstractGeom* other, Contact* contact)
           {
               // The search may put either shape first in the contact, so the other shape is
               // worked out from self.
               EXPECT_EQ(self == contact->m_geomA ? contact->m_geomB : contact->m_geomA, other);
               id = self->GetGeomID();
           });
    m_sim.CalcContacts();
    ASSERT_EQ(1u, Events().GetEventCount());
    // Read now, because b is null by the time the event is delivered.
    const int expected = b->GetGeomID();
    // The world, the test and the contact search let go before the frame delivers the event.
    m_sim.RemoveBody(bodyB);
    m_sim.Clear();
    // Removes b, the last shape made.
    m_geoms.pop_back();
    b.Reset(nullptr);
    Events().Flush();
    EXPECT_EQ(expected, id);
}

} // namespace
