/*
 * Pins down the ownership rules of util::Pointee and its handles: SharedPtr counts and deletes,
 * WeakPtr observes, and LockPtr holds an object for a while. Deaths are made visible through a
 * flag that Node's destructor sets, and the order of notification through observers that push
 * their ids into a shared vector. Weak handles register with the object as other observers do, so
 * the tests on order and removal concern both. Several checks match log text word for word,
 * including function signatures as g++ prints them.
 */
#include "util/Pointee.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace
{

using util::LockPtr;
using util::Pointee;
using util::SharedPtr;
using util::WeakPtr;

struct Node : Pointee
{
    // The flag is written from the destructor, so the bool has to outlive the node.
    explicit Node(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~Node() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    // A strong link inside the node, so that destroying one node can release another in the middle
    // of an assignment.
    SharedPtr<Node> next;
    bool* m_deleted;
};

struct Leaf : Node
{
};

// Records the order in which observers are told, optionally throwing.
struct RecordingObserver : util::PointeeObserver
{
    RecordingObserver(std::vector<int>& order, int id, bool throws = false)
        : m_order(order), m_id(id), m_throws(throws)
    {
    }
    // Notes the id before throwing, so a failing observer still shows in the order.
    void OnPointeeDeath(Pointee*) override
    {
        m_order.push_back(m_id);
        if (m_throws)
            throw std::runtime_error("observer failed");
    }
    std::vector<int>& m_order;
    int m_id;
    bool m_throws;
};

TEST(Pointee, CountsAndLiveObjects)
{
    const int32_t before = Pointee::GetCurrentCount();
    const int32_t totalBefore = Pointee::GetTotalCount();
    bool deleted = false;
    Node* node = new Node(&deleted);
    EXPECT_EQ(node->GetRefCount(), 0);
    EXPECT_EQ(Pointee::GetCurrentCount(), before + 1);
    {
        SharedPtr<Node> a(node);
        EXPECT_EQ(node->GetRefCount(), 1);
        {
            SharedPtr<Node> b = a;
            EXPECT_EQ(node->GetRefCount(), 2);
        }
        EXPECT_EQ(node->GetRefCount(), 1);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Pointee::GetCurrentCount(), before);
    // The total keeps every object ever made, the dead one too.
    const Node other;
    EXPECT_EQ(totalBefore + 2, Pointee::GetTotalCount());
}

TEST(Pointee, ResetRules)
{
    bool deleted = false;
    SharedPtr<Node> only(new Node(&deleted));
    // With a single hold, releasing before taking would bring the count to 0 and delete the very
    // object being stored.
    only.Reset(only.Get());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(only->GetRefCount(), 1);

    // p = p->next: the new reference must be taken before the old one goes.
    bool secondDeleted = false;
    only->next = new Node(&secondDeleted);
    // The source handle lies inside the node about to be released. The second node goes up to 2
    // holds, then back to 1 when the first node dies along with its next.
    only = only->next;
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(secondDeleted);
    EXPECT_EQ(only->GetRefCount(), 1);

    only.Reset(nullptr);
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(only.Get(), nullptr);
}

// A move hands the hold over: the count stays, the source is empty, and an assignment lets
// go of the old object only after the new one is in place.
TEST(Pointee, MoveRules)
{
    bool deleted = false;
    SharedPtr<Node> first(new Node(&deleted));
    SharedPtr<Node> moved(std::move(first));
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(moved->GetRefCount(), 1);

    SharedPtr<Node>& alias = moved;
    // A self-move: clearing the source after taking it over would leave the handle empty and lose
    // the object.
    moved = std::move(alias);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(moved->GetRefCount(), 1);

    // Onto a handle of the same object: two holds become one.
    SharedPtr<Node> same(moved);
    // The object has 2 holds here, one in each handle. Afterwards moved is empty and 1 hold is
    // left.
    same = std::move(moved);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(moved.Get(), nullptr);
    EXPECT_EQ(same->GetRefCount(), 1);

    // p = take(p->next): the old object, which held the new one, goes last.
    bool secondDeleted = false;
    same->next = new Node(&secondDeleted);
    SharedPtr<Node> next = same->next;
    // The local next keeps the second node alive while the link is cleared and set again, so its
    // count runs 2, 1, 2. The move then takes over the link's hold, and the count is still 2: one
    // in same and one in next.
    same->next.Reset(nullptr);
    same->next = next;
    same = std::move(same->next);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(secondDeleted);
    EXPECT_EQ(same->GetRefCount(), 2);
    next.Reset(nullptr);
    same = SharedPtr<Node>();
    EXPECT_TRUE(secondDeleted);

    std::vector<SharedPtr<Node>> grown;
    bool elementDeleted = false;
    grown.emplace_back(new Node(&elementDeleted));
    // Growing makes the vector relocate its elements, and each relocation has to leave the node
    // with exactly one hold.
    for (int i = 0; i < 100; ++i)
        grown.emplace_back();
    EXPECT_EQ(grown[0]->GetRefCount(), 1);
    grown.clear();
    EXPECT_TRUE(elementDeleted);
}

TEST(Pointee, ObserversToldInRegistrationOrderEvenWhenOneThrows)
{
    testsupport::LogCapture capture;
    std::vector<int> order;
    RecordingObserver first(order, 1), thrower(order, 2, true), last(order, 3);
    const int32_t before = Pointee::GetCurrentCount();
    Node* node = new Node;
    // One weak handle registers before the throwing observer and one after it, so weakAfter
    // turning null shows that the walk went on past the exception.
    WeakPtr<Node> weakBefore(node);
    node->AddObserver(&first);
    node->AddObserver(&thrower);
    WeakPtr<Node> weakAfter(node);
    node->AddObserver(&last);
    delete node;

    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(weakBefore.Get(), nullptr);
    EXPECT_EQ(weakAfter.Get(), nullptr);
    EXPECT_EQ(Pointee::GetCurrentCount(), before);
    // The exception is caught and logged once inside the loop and does not leave the destructor.
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, logging::LOG_WARNING);
    EXPECT_EQ(capture.Entries()[0].text, "Exception caught from OnPointeeDeath loop");
}

TEST(Pointee, RemovingUnregisteredObserverThrows)
{
    testsupport::LogCapture capture;
    std::vector<int> order;
    RecordingObserver stranger(order, 1), member(order, 2);
    Node node;
    Node other;
    node.AddObserver(&member);
    EXPECT_THROW(node.RemoveObserver(&stranger), BadCoderException);
    // The expected text is the failed condition as spelled in the code, so renaming m_subject
    // changes it.
    EXPECT_NE(capture.Texts().front().find("\"observer->m_subject == this\""), std::string::npos)
        << capture.Texts().front();
    // An observer stands in one list at a time.
    EXPECT_THROW(node.AddObserver(&member), BadCoderException);
    EXPECT_THROW(other.AddObserver(&member), BadCoderException);
    EXPECT_THROW(other.RemoveObserver(&member), BadCoderException);
    // Removal clears the observer's tie to node: a second removal throws, while other now accepts
    // it.
    node.RemoveObserver(&member);
    EXPECT_THROW(node.RemoveObserver(&member), BadCoderException);
    other.AddObserver(&member);
    other.RemoveObserver(&member);
    // Observers are told by the destructor of an object no handle owns, too.
}

TEST(Pointee, RemovalsKeepTheOrderOfTheRest)
{
    // Removed from the front, the middle and the back, then added again at the end.
    std::vector<int> order;
    std::vector<RecordingObserver> observers;
    // The observers are all made before the first is registered, since a growing vector relocates
    // its elements and the node would be left with old addresses.
    for (int id = 0; id < 6; ++id)
        observers.emplace_back(order, id);
    Node* node = new Node;
    for (RecordingObserver& observer : observers)
        node->AddObserver(&observer);
    // Leaves 1, 2, 4. Adding 3 and then 0 puts them at the end, and 5 stays out.
    for (int id : {0, 3, 5})
        node->RemoveObserver(&observers[id]);
    node->AddObserver(&observers[3]);
    node->AddObserver(&observers[0]);
    delete node;
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3, 0}));

    // A weak handle that another observer destroys during the walk is not told.
    order.clear();
    struct Dropper : util::PointeeObserver
    {
        void OnPointeeDeath(Pointee*) override { m_victim.reset(); }
        std::unique_ptr<WeakPtr<Node>> m_victim;
    } dropper;
    node = new Node;
    RecordingObserver last(order, 7);
    node->AddObserver(&dropper);
    // Registered after dropper and before last, so it is still waiting its turn when dropper
    // destroys it. Its destructor takes it off the list in mid-walk, and the walk still has to
    // reach last.
    dropper.m_victim.reset(new WeakPtr<Node>(node));
    node->AddObserver(&last);
    delete node;
    EXPECT_EQ(order, (std::vector<int>{7}));
    EXPECT_FALSE(dropper.m_victim);
}

TEST(WeakPtr, FollowsItsObjectAndRetargets)
{
    std::vector<int> order;
    RecordingObserver other(order, 9);
    Node* a = new Node;
    Node* b = new Node;
    {
        WeakPtr<Node> early(a);
    } // unregisters before the object dies
    WeakPtr<Node> weak(a);
    weak = a; // already there: stays registered once
    a->AddObserver(&other);
    // Moves the registration from a to b. Were weak still on a's list, deleting a would make it
    // null.
    weak = b;
    delete a; // only `other` is left on a's list
    EXPECT_EQ(order, (std::vector<int>{9}));
    EXPECT_EQ(weak.Get(), b);

    // A copy registers on its own, so b's death empties both handles.
    WeakPtr<Node> copy(weak);
    delete b;
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
}

TEST(LockPtr, HoldRules)
{
    bool deleted = false;
    Node* unowned = new Node(&deleted);
    {
        LockPtr<Node> hold{WeakPtr<Node>(unowned)};
        EXPECT_EQ(unowned->GetRefCount(), 1);
    }
    EXPECT_FALSE(deleted); // began at count 0: never deletes
    EXPECT_EQ(unowned->GetRefCount(), 0);

    SharedPtr<Node> owner(unowned);
    WeakPtr<Node> weak(unowned);
    {
        LockPtr<Node> hold(weak);
        // The owner's release takes the count from 2 to 1. This hold began with an owner present,
        // so when it ends and the count reaches 0, the node is deleted.
        owner.Reset(nullptr);
        EXPECT_FALSE(deleted);
        EXPECT_EQ(hold->GetRefCount(), 1);
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(weak.Get(), nullptr);

    testsupport::LogCapture capture;
    // Locking a dead weak handle gives a null hold without an error; the exception comes with
    // Check.
    LockPtr<Node> dead(weak);
    EXPECT_EQ(dead.Get(), nullptr);
    try
    {
        dead.Check();
        ADD_FAILURE() << "Check on a null hold must throw";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Tried to dereference a NULL LockPtr");
    }
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_NE(capture.Entries()[0].text.find(
                  "void util::LockPtr<T>::Check() const [with T = {anonymous}::Node]"),
              std::string::npos);
}

TEST(SharedPtr, NullDereferenceLogsAndThrowsStandardError)
{
    testsupport::LogCapture capture;
    SharedPtr<Node> null;
    std::string what;
    try
    {
        null->next.Get();
    }
    catch (const std::runtime_error& e)
    {
        what = e.what();
        // A null cast shows that the error is a plain standard one, not of the Exception type.
        EXPECT_EQ(dynamic_cast<const Exception*>(&e), nullptr);
    }
    EXPECT_EQ(what, "Tried to dereference a NULL SharedPtr");
    ASSERT_EQ(capture.Entries().size(), 1u);
    const std::string& text = capture.Entries()[0].text;
    EXPECT_EQ(capture.Entries()[0].level, logging::LOG_WARNING);
    // A backward search from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Exception thrown: Tried to dereference a NULL SharedPtr from ", 0), 0u);
    EXPECT_NE(text.find("Pointee.h:"), std::string::npos);
    EXPECT_NE(text.find("void util::SharedPtr<T>::Check() const [with T = {anonymous}::Node]"),
              std::string::npos)
        << text;
}

struct ThrowingDestructor : Pointee
{
    explicit ThrowingDestructor(bool standard) : m_standard(standard) {}
    // Throwing from a noexcept destructor would end the program. An override may not allow more
    // than its base does, so this compiles only while Pointee's destructor may throw too.
    ~ThrowingDestructor() noexcept(false) override
    {
        if (m_standard)
            throw std::runtime_error("dtor failed");
        throw 42;
    }
    bool m_standard;
};

TEST(SafeDelete, ReportsThrowingDestructorWithTypeName)
{
    // The mangled typeid name, in which 12 and 18 are the lengths of _GLOBAL__N_1 and
    // ThrowingDestructor.
    const std::string typeName = "N12_GLOBAL__N_118ThrowingDestructorE";
    for (bool standard : {true, false})
    {
        SCOPED_TRACE(standard ? "std::exception" : "int");
        testsupport::LogCapture capture;
        const int32_t before = Pointee::GetCurrentCount();
        {
            SharedPtr<ThrowingDestructor> owner(new ThrowingDestructor(standard));
        }
        // When a derived destructor throws, the base destructor still runs during unwinding, so
        // Pointee's live count comes back down.
        EXPECT_EQ(Pointee::GetCurrentCount(), before);
        ASSERT_EQ(capture.Entries().size(), 2u);
        const std::string& report = capture.Entries()[0].text;
        // g++ prints the argument relative to the template's namespace ("Pointee").
        const std::string signature = "void util::SafeDelete(const T*) [with T = ";
        if (standard)
        {
            EXPECT_EQ(report.rfind("Caught exception: dtor failed, ", 0), 0u) << report;
            EXPECT_EQ(capture.Entries()[1].text,
                      "Exception caught when deleting a " + typeName + ": dtor failed");
        }
        else
        {
            EXPECT_EQ(report.rfind("Caught an unknown exception: ", 0), 0u) << report;
            EXPECT_EQ(capture.Entries()[1].text,
                      "Unknown exception caught when deleting a " + typeName);
        }
        EXPECT_NE(report.find(signature), std::string::npos) << report;
        // The deletion goes through T = Pointee, while the second entry names the object's dynamic
        // type. The last 8 characters are Pointee and the closing bracket.
        EXPECT_EQ(report.substr(report.size() - 8), "Pointee]") << report;
    }

    testsupport::LogCapture capture;
    util::SafeDelete<Node>(nullptr);
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(SharedPtr, CastsAndComparisons)
{
    SharedPtr<Node> leaf(new Leaf);
    SharedPtr<Node> node(new Node);

    SharedPtr<Leaf> asLeaf = util::SharedPtrDynamicCast<Leaf>(leaf);
    EXPECT_EQ(asLeaf, leaf);
    EXPECT_EQ(leaf->GetRefCount(), 2);
    SharedPtr<Leaf> failed = util::SharedPtrDynamicCast<Leaf>(node);
    EXPECT_EQ(failed, nullptr);
    // A failed cast gives null and takes no hold.
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(util::SharedPtrDynamicCast<Leaf>(SharedPtr<Node>()), nullptr);

    {
        WeakPtr<Node> weak(leaf.Get());
        LockPtr<Node> hold(weak);
        LockPtr<Leaf> leafHold = util::SharedPtrDynamicCast<Leaf>(hold);
        EXPECT_EQ(leafHold.Get(), asLeaf.Get());
        // The handles leaf, asLeaf, hold and leafHold make 4; the weak one adds nothing.
        EXPECT_EQ(leaf->GetRefCount(), 4);
    }
    EXPECT_EQ(leaf->GetRefCount(), 2);

    const SharedPtr<Node> null;
    const Node* rawNull = nullptr;
    EXPECT_TRUE(null == rawNull);
    EXPECT_TRUE(rawNull == null);
    EXPECT_TRUE(null < node);
    EXPECT_FALSE(node < null);
    EXPECT_TRUE(node == node.Get());
    EXPECT_TRUE(node != leaf);
    WeakPtr<Node> weakNode(node.Get());
    EXPECT_TRUE(node == weakNode);
    EXPECT_TRUE(weakNode == node.Get());
    EXPECT_TRUE(weakNode != WeakPtr<Node>(leaf.Get()));

    SharedPtr<const Node> constHandle(node);
    EXPECT_EQ(node->GetRefCount(), 2);
    WeakPtr<const Node> constWeak(constHandle.Get());
    EXPECT_EQ(constWeak.Get(), node.Get());
}

} // namespace
