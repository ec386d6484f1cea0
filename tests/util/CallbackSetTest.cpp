/*
 * Drives CallbackSet and CallbackArgSet through calls in which callbacks add, clear, kill owners,
 * throw or call the set again, and compares the order of calls and deaths. A Scene maps letters to
 * owners and their callbacks; Owner::Hit notes its letter in the journal and then runs a one-shot
 * action, which is how a test changes the set in mid-call. Additions made that way take effect in
 * the next call, so many tests call twice. Weak watches tell which callbacks are gone, which
 * exposes a set that keeps a reference too long.
 */
#include "CallbackProbes.h"

#include "math/Matrix3.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "support/LogCapture.h"
#include "util/CallbackSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using callbackprobes::Journal;
using callbackprobes::Owner;
using callbackprobes::OwnerPtr;
using util::CallbackPtr;

// Owners named by letters, one callback each, and the set under test. The set goes first at
// the end, the owners last, so a set still registered with a callback would be told of a
// death after it was gone.
struct Scene
{
    // One owner per letter of names; the callbacks of added go into the set, in order.
    explicit Scene(const std::string& names, const std::string& added = "")
    {
        for (char name : names)
            owners[name] = OwnerPtr(new Owner(std::string(1, name), &journal));
        for (char name : added)
            Add(name);
    }

    // The one callback of an owner: made on first use, the same one afterwards.
    CallbackPtr Get(char name)
    {
        // The watch is weak, so the set, keep and the callers decide how long a callback lives.
        // Once it has died a new one is made, and at() throws if its owner was killed.
        if (util::Callback* made = watches[name].Get())
            return CallbackPtr(made);
        CallbackPtr callback = util::MakeCallback(&Owner::Hit, owners.at(name).Get());
        watches[name] = callback.Get();
        return callback;
    }
    void Add(char name) { set.Add(Get(name)); }
    void Kill(char name) { owners.erase(name); }
    // The owner's callback runs the action once, inside its call.
    void On(char name, std::function<void()> action) { owners.at(name)->SetAction(action); }

    std::string Call()
    {
        journal.text.clear();
        set.CallAll();
        return journal.text;
    }
    std::string Destroyed() const
    {
        std::string names;
        for (const auto& watch : watches)
            if (!watch.second.Get())
                names += watch.first;
        return names;
    }

    // Declared first and so destroyed last: the owners write "~A" and the like into it from their
    // destructors.
    Journal journal;
    std::vector<CallbackPtr> keep; // callbacks that outlive their owners
    std::map<char, OwnerPtr> owners;
    std::map<char, util::WeakPtr<util::Callback>> watches;
    util::CallbackSet set;
};

struct SetCase
{
    const char* name;
    const char* added;
    std::function<void(Scene&)> arrange;
    const char* firstCall;
    const char* secondCall;
    const char* destroyed; // callbacks gone after the first call
};

TEST(CallbackSet, CallsInOrderWhileCallbacksChangeTheSet)
{
    // A callback added or re-added during a call counts afterwards: when A re-adds itself, the
    // running call stays A B C and the next is B C A. A clear also lets the running call finish,
    // so C still runs. A dead owner's callback is skipped at once: A kills C, giving A ~C B. In
    // the nested row B's action is used up before it runs, so the inner call adds A B C inside the
    // outer one, giving A B A B C C, and does not recurse further.
    const SetCase cases[] = {
        {"insertion order", "ABC", [](Scene&) {}, "A B C ", "A B C ", ""},
        {"re-adding moves last", "ABCA", [](Scene&) {}, "B C A ", "B C A ", ""},
        {"added during the call runs next time", "ABC",
         [](Scene& s) { s.On('A', [&s] { s.Add('D'); }); }, "A B C ", "A B C D ", ""},
        {"re-added during the call", "ABC", [](Scene& s) { s.On('A', [&s] { s.Add('A'); }); },
         "A B C ", "B C A ", ""},
        {"later owner killed during the call", "ABC",
         [](Scene& s) { s.On('A', [&s] { s.Kill('C'); }); }, "A ~C B ", "A B ", "C"},
        {"earlier owner killed during the call", "ABC",
         [](Scene& s) { s.On('B', [&s] { s.Kill('A'); }); }, "A B ~A C ", "B C ", "A"},
        {"own owner released during the call", "ABC",
         [](Scene& s) { s.On('A', [&s] { s.Kill('A'); }); }, "A ~A B C ", "B C ", "A"},
        {"cleared during the call", "ABC", [](Scene& s) { s.On('B', [&s] { s.set.Clear(); }); },
         "A B C ", "", "ABC"},
        {"added then cleared during the call", "ABC",
         [](Scene& s)
         {
             s.On('A',
                  [&s]
                  {
                      // Holding D here keeps it off the list of destroyed callbacks. The empty
                      // second call then shows that Clear also cancels an addition that is still
                      // queued.
                      s.keep.push_back(s.Get('D'));
                      s.Add('D');
                  });
             s.On('B', [&s] { s.set.Clear(); });
         },
         "A B C ", "", "ABC"},
        {"nested call", "ABC", [](Scene& s) { s.On('B', [&s] { s.set.CallAll(); }); },
         "A B A B C C ", "A B C ", ""},
        {"empty set", "", [](Scene&) {}, "", "", ""},
    };
    for (const SetCase& c : cases)
    {
        Scene scene("ABCD", c.added);
        c.arrange(scene);
        EXPECT_EQ(scene.Call(), c.firstCall) << c.name;
        EXPECT_EQ(scene.Destroyed(), c.destroyed) << c.name;
        EXPECT_EQ(scene.Call(), c.secondCall) << c.name;
    }
}

TEST(CallbackSet, StandardExceptionIsReportedAndTheRestStillRun)
{
    Scene scene("ABC", "ABC");
    scene.On('B', [] { THROW(BadDataException, "boom"); });
    testsupport::LogCapture capture;
    EXPECT_EQ(scene.Call(), "A B C ");

    // LogThrow's warning, the report, then the set's own warning.
    ASSERT_EQ(capture.Entries().size(), 3u);
    const std::string& report = capture.Entries()[1].text;
    EXPECT_EQ(report.rfind("Caught exception: boom, ", 0), 0u) << report;
    EXPECT_NE(report.find("CallbackSet.cpp:"), std::string::npos) << report;
    EXPECT_NE(report.find(": void util::CallbackSet::CallAll() const"), std::string::npos)
        << report;
    EXPECT_EQ(capture.Entries()[2].level, logging::LOG_WARNING);
    EXPECT_EQ(capture.Entries()[2].text, "Exception caught in CallbackSet::CallAll: boom");
}

TEST(CallbackSet, OtherExceptionEndsTheCallAfterApplyingTheQueue)
{
    Scene scene("ABCD", "ABC");
    scene.On('A', [&scene] { scene.Add('D'); });
    // An int is not a std::exception, so it leaves CallAll and C is not reached. D, queued by A
    // before that, must still join the set, as the next call shows.
    scene.On('B', [] { throw 42; });
    EXPECT_THROW(scene.set.CallAll(), int);
    EXPECT_EQ(scene.journal.text, "A B ");
    EXPECT_EQ(scene.Call(), "A B C D ");
}

TEST(CallbackSet, NullCallbackIsACodeError)
{
    testsupport::LogCapture capture;
    Scene scene("A", "A");
    EXPECT_THROW(scene.set.Add(CallbackPtr()), BadCoderException);
    EXPECT_EQ(capture.Entries()[0].text.rfind("Code assertion failed: \"c\" in function ", 0), 0u);
    EXPECT_EQ(scene.Call(), "A ");
}

// Present and queued callbacks count; one that left, or whose owner died, does not.
TEST(CallbackSet, ContainsSeesPresentAndQueuedCallbacks)
{
    Scene scene("ABCD", "AB");
    std::string inCall;
    scene.On('A',
             [&]
             {
                 // The set is calling, so C is only queued at this point and must be found all the
                 // same. D gets a callback for the question but was not added, hence the "-".
                 scene.Add('C');
                 for (char name : std::string("ABCD"))
                     inCall += scene.set.Contains(scene.Get(name)) ? name : '-';
             });
    scene.Call();
    EXPECT_EQ(inCall, "ABC-");
    scene.Kill('B');
    std::string after;
    // B is left out because its callback died with its owner and Get could not make another.
    for (char name : std::string("ACD"))
        after += scene.set.Contains(scene.Get(name)) ? name : '-';
    EXPECT_EQ(after, "AC-");
}

// The set that is not calling lets go at once, while the other is still in its call.
TEST(CallbackSet, IdleSetDropsADeadOwnersCallbackAtOnce)
{
    Scene scene("AX", "A");
    util::CallbackSet idle;
    // The idle set has the single reference to X's callback, so the callback is destroyed once
    // that set lets go. Reading this inside A's action rules out a release at the end of the call.
    idle.Add(scene.Get('X'));
    std::string destroyedInCall;
    scene.On('A',
             [&]
             {
                 scene.Kill('X');
                 destroyedInCall = scene.Destroyed();
             });
    scene.Call();
    EXPECT_EQ(destroyedInCall, "X");
}

// Callbacks held elsewhere survive the set and no longer list it; their owners' later
// deaths must not reach the destroyed set.
TEST(CallbackSet, DestroyedSetLeavesItsCallbacks)
{
    Scene scene("AB");
    {
        util::CallbackSet set;
        for (char name : std::string("AB"))
        {
            scene.keep.push_back(scene.Get(name));
            set.Add(scene.Get(name));
        }
    }
    scene.Kill('A');
    scene.Kill('B');
    // The owners' deaths orphan the callbacks but cannot destroy them while keep holds them. Both
    // vanish once it is cleared, so the set had given back its references.
    EXPECT_EQ(scene.Destroyed(), "");
    scene.keep.clear();
    EXPECT_EQ(scene.Destroyed(), "AB");
}

// A copy registers with the callbacks it takes and leaves those it had.
TEST(CallbackSet, CopyRegistersWithItsNewCallbacks)
{
    Scene scene("ABX", "AB");
    {
        util::CallbackSet copy;
        copy.Add(scene.Get('X'));
        // Keeps X's callback alive after the assignment drops it. X is killed when both copies are
        // gone, and a copy still registered with the callback would be told after its own end.
        scene.keep.push_back(scene.Get('X'));
        copy = scene.set;
        util::CallbackSet constructed(scene.set);
        // Three sets hold A's callback, and it counts as destroyed only if each of them hears of
        // the death.
        scene.Kill('A');
        EXPECT_EQ(scene.Destroyed(), "A");
        scene.journal.text.clear();
        copy.CallAll();
        constructed.CallAll();
        EXPECT_EQ(scene.journal.text, "B B ");
    }
    scene.Kill('X');
    EXPECT_EQ(scene.Call(), "B ");
}

TEST(CallbackSet, CopyOfACallingSetWarns)
{
    Scene scene("AB", "AB");
    testsupport::LogCapture capture;
    util::CallbackSet copy;
    scene.On('A',
             [&]
             {
                 // Re-adding A queues a move to the end. The copy takes the order without it, so
                 // it calls A B, while the original would go on with B A.
                 scene.Add('A');
                 copy = scene.set;
             });
    scene.Call();
    EXPECT_EQ(capture.Texts(), util::StringList{"Copying dirty ReentrantOrderedSet, ignoring "
                                                "recent modifications."});
    scene.journal.text.clear();
    copy.CallAll();
    EXPECT_EQ(scene.journal.text, "A B ");
}

TEST(CallbackArgSet, EachCallbackGetsItsOwnCopy)
{
    Journal journal;
    Owner owner("A", &journal);
    util::CallbackArgSet<std::string> set;
    std::vector<std::string> received;
    auto changer = [&](std::string text)
    {
        // The text is this callback's own copy. If the copies were shared, the second would end in
        // "!!" and the third in "!!!".
        text += "!";
        received.push_back(text);
        if (received.size() == 2)
            throw std::runtime_error("text " + text);
    };
    for (int i = 0; i < 3; ++i)
        set.Add(util::SharedPtr<util::CallbackArg<std::string>>(
            new util::CallbackArg<std::string>(changer, &owner)));

    testsupport::LogCapture capture;
    set.CallAll("long enough to live on the heap, not in the string itself");
    const std::string expected = "long enough to live on the heap, not in the string itself!";
    EXPECT_EQ(received, std::vector<std::string>(3, expected));
    // A plain throw adds no warning of its own, so there are two entries here and not three as
    // with THROW.
    ASSERT_EQ(capture.Entries().size(), 2u);
    const std::string& report = capture.Entries()[0].text;
    EXPECT_EQ(report.rfind("Caught exception: text " + expected + ", ", 0), 0u) << report;
    EXPECT_NE(report.find("util::CallbackArgSet<Arg>::CallAll(const Arg&) const [with Arg = "),
              std::string::npos)
        << report;
    EXPECT_EQ(capture.Entries()[1].text,
              "Exception caught in CallbackArgSet::CallAll: text " + expected);
}

// Calls the set while it is empty, with one callback, and after that callback's owner has died,
// expecting one delivery in all. The type text names the failing instantiation, and values are
// compared with ==.
template <class Arg> void ExpectArgumentDelivered(const Arg& value, const char* type)
{
    Journal journal;
    util::CallbackArgSet<Arg> set;
    set.CallAll(value);

    OwnerPtr owner(new Owner("A", &journal));
    std::vector<Arg> received;
    set.Add(util::SharedPtr<util::CallbackArg<Arg>>(new util::CallbackArg<Arg>(
        [&received](Arg arg) { received.push_back(arg); }, owner.Get())));
    set.CallAll(value);
    ASSERT_EQ(received.size(), 1u) << type;
    EXPECT_TRUE(received[0] == value) << type;
    // A dead owner's callback is dropped, and the set is idle and empty again.
    owner.Reset(nullptr);
    set.CallAll(value);
    EXPECT_EQ(received.size(), 1u) << type;
}

TEST(CallbackArgSet, EveryArgumentTypeOfTheSystem)
{
    ExpectArgumentDelivered(math::TMatrix3<float>(1, 2, 3, 4, 5, 6, 7, 8, 9), "TMatrix3<float>");
    ExpectArgumentDelivered(math::TVector2<float>(1.5f, -2), "TVector2<float>");
    ExpectArgumentDelivered(math::TVector2<int>(3, -4), "TVector2<int>");
    ExpectArgumentDelivered(math::TVector3<float>(1, 2, 3), "TVector3<float>");
    ExpectArgumentDelivered(math::TVector4<float>(1, 2, 3, 4), "TVector4<float>");
    ExpectArgumentDelivered(std::string("text"), "std::string");
    ExpectArgumentDelivered(true, "bool");
    ExpectArgumentDelivered(0.25f, "float");
    ExpectArgumentDelivered(-7, "int");
    ExpectArgumentDelivered(7u, "unsigned int");
}

} // namespace
