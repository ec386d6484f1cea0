/*
 * Sends events through delegators whose listeners are probes that write their names to a journal,
 * so the text shows who was called and in which order. A scene owns the delegator, the probes and
 * the journal, and its Fire returns the text of a single dispatch. Tests install hooks with Once
 * or Always to act from inside a handler: to add, remove, destroy, re-sort or throw. Such changes
 * usually show only in the next dispatch, which is why many tests fire twice.
 */
#include "Probe.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

namespace
{

using probe::Probe;
using probe::ProbePtr;

// A delegator and listeners named by one letter each.
struct Scene
{
    Scene() : delegator(new input::InputDelegator(50)) {}

    // A letter already in the map keeps its probe, so "a50" given a second time adds the same
    // listener again. The priority counts only when the probe is first made.
    Probe& Add(char name, int priority)
    {
        ProbePtr& listener = listeners[name];
        if (!listener)
            listener = ProbePtr(new Probe(std::string(1, name), priority, &journal));
        delegator->Add(listener);
        return *listener;
    }
    // Adds by letter and priority, "a50 b74 c50".
    void AddAll(const std::string& adds)
    {
        std::istringstream words(adds);
        for (std::string word; words >> word;)
            Add(word[0], std::stoi(word.substr(1)));
    }
    // Throws for an unknown letter, where operator[] would put a null entry into the map.
    Probe& Get(char name) { return *listeners.at(name); }

    // A key press through the delegator; the journal of that one dispatch.
    std::string Fire()
    {
        // Cleared first, so the text holds only this dispatch. Each probe adds its name and a
        // space, which is why the expected texts end in one.
        journal.clear();
        input::KeyEvent event;
        event.key = 97;
        event.pressed = true;
        delegator->OnKey(event);
        return journal;
    }

    // Declared first and so destroyed last, since the probes write to it through a pointer.
    std::string journal;
    input::InputDelegatorPtr delegator;
    // Keeps the probes alive, which the delegator does not: erasing a letter destroys its probe
    // unless something else holds it.
    std::map<char, ProbePtr> listeners;
};

struct OrderCase
{
    const char* name;
    const char* adds;
    const char* order;
};

// Highest priority first, newest first among equals; a listener is never in twice.
TEST(InputDelegator, OrdersByPriorityNewestFirst)
{
    // In "a50 b74 c50" b leads by priority, and c stands before a because it came later. Adding a
    // again to c b a takes it out of the last place and puts it first, giving a c b.
    const OrderCase cases[] = {
        {"equal priorities around a higher one", "a50 b74 c50", "b c a "},
        {"system priorities", "a50 b99 c50 d101 e76 f49", "d b e c a f "},
        {"re-added moves to the front of its group", "a50 b50 c50 a50", "a c b "},
        {"re-added with a higher one in front", "a50 b74 c50 a50", "b a c "},
        {"one listener", "a50", "a "},
    };
    for (const OrderCase& c : cases)
    {
        Scene scene;
        scene.AddAll(c.adds);
        EXPECT_EQ(scene.Fire(), c.order) << c.name;
    }
}

TEST(InputDelegator, NullAddAndAbsentRemoveDoNothing)
{
    Scene scene;
    scene.AddAll("a50");
    // The cast picks the overload for a raw pointer, and the next line tests the one for a smart
    // pointer.
    scene.delegator->Add(static_cast<input::InputListener*>(nullptr));
    scene.delegator->Add(input::InputListenerPtr());
    ProbePtr stranger(new Probe("x", 50, &scene.journal));
    // RemoveImpl reports whether the listener was held, while Remove passes over a stranger
    // silently.
    EXPECT_FALSE(scene.delegator->RemoveImpl(stranger.Get()));
    scene.delegator->Remove(stranger);
    EXPECT_EQ(scene.delegator->GetListenerCount(), 1u);
    EXPECT_TRUE(scene.delegator->RemoveImpl(&scene.Get('a')));
    EXPECT_EQ(scene.Fire(), "");
}

// The flag tells later listeners and the sender; it stops nobody.
TEST(InputDelegator, HandledFlagStopsNobody)
{
    Scene scene;
    scene.AddAll("a74 b50 c49");
    std::string seen;
    // The handler gets a const event and can still mark it. The mark sits on the sender's own
    // object, so b, called next, reads it and so does the test after the dispatch.
    scene.Get('a').Always([](const input::GeneralEvent& e) { e.SetHandled(true); });
    scene.Get('b').Always([&](const input::GeneralEvent& e) { seen += e.handled ? "1" : "0"; });
    input::KeyEvent event;
    scene.delegator->OnKey(event);
    EXPECT_EQ(scene.journal, "a b c ");
    EXPECT_EQ(seen, "1");
    EXPECT_TRUE(event.handled);
}

struct ChangeCase
{
    const char* name;
    const char* adds;
    // Runs after the adds and before the first dispatch, to install the hook that makes the
    // change.
    std::function<void(Scene&)> arrange;
    // The dispatch in which the change is made still serves the old list, and the one after it
    // shows the new.
    const char* firstCall;
    const char* secondCall;
};

// Changes made inside a dispatch wait for the outermost one to end.
TEST(InputDelegator, ChangesDuringADispatchWaitForItsEnd)
{
    const ChangeCase cases[] = {
        {"a listener removes itself", "a74 b50",
         [](Scene& s) { s.Get('a').Once([&s](auto&) { s.delegator->Remove(s.listeners['a']); }); },
         "a b ", "b "},
        {"a listener adds another", "a74 b50",
         [](Scene& s)
         {
             // Put into the map only, so the probe exists but the delegator learns of it from the
             // hook.
             s.listeners['c'] = ProbePtr(new Probe("c", 80, &s.journal));
             s.Get('a').Once([&s](auto&) { s.delegator->Add(s.listeners['c']); });
         },
         "a b ", "c a b "},
        {"a nested dispatch", "a74 b50",
         [](Scene& s)
         {
             // The outer call writes a, then the inner dispatch writes a and b, then comes the bar
             // and the outer b: "a a b | b ". The end of the inner dispatch must not apply the
             // removal, or the last b would be missing. The hook is spent before it runs, so the
             // inner call of a does not nest again.
             s.Get('a').Once(
                 [&s](const input::GeneralEvent& e)
                 {
                     s.delegator->Remove(s.listeners['b']);
                     // The cast holds because Fire sends a KeyEvent.
                     s.delegator->OnKey(static_cast<const input::KeyEvent&>(e));
                     s.journal += "| ";
                 });
         },
         "a a b | b ", "a "},
        {"a removal then an add of the same listener", "a74 b50",
         [](Scene& s)
         {
             s.Get('b').Once(
                 [&s](auto&)
                 {
                     // The queued changes must be applied in the order they were made. Were the
                     // add applied before the removal, a would be gone; as it is, a returns with
                     // priority 10, behind b.
                     s.delegator->Remove(s.listeners['a']);
                     s.Get('a').SetPriority(10);
                     s.delegator->Add(s.listeners['a']);
                 });
         },
         "a b ", "b a "},
    };
    for (const ChangeCase& c : cases)
    {
        Scene scene;
        scene.AddAll(c.adds);
        c.arrange(scene);
        EXPECT_EQ(scene.Fire(), c.firstCall) << c.name;
        EXPECT_EQ(scene.Fire(), c.secondCall) << c.name;
    }
}

// The immediate forms refuse to run inside a dispatch; the refusal is reported like any
// other listener failure.
TEST(InputDelegator, ImmediateChangesInsideADispatchAreCodeErrors)
{
    Scene scene;
    scene.AddAll("a74 b50");
    // The assertion throws out of the handler of a and the delegator catches it, so b is still
    // called. The list stays as it was, as the second Fire shows.
    scene.Get('a').Once([&](auto&) { scene.delegator->AddImpl(scene.listeners['b'].Get()); });
    testsupport::LogCapture capture;
    EXPECT_EQ(scene.Fire(), "a b ");
    bool asserted = false;
    // The failure may log several entries, so one that begins with the assertion's text is enough.
    for (const util::String& text : capture.Texts())
        asserted = asserted || text.find("Code assertion failed: \"!m_iterationLock\"") == 0;
    EXPECT_TRUE(asserted);
    EXPECT_EQ(scene.Fire(), "a b ");
}

TEST(InputDelegator, DeadListenerIsSkippedAndItsEntryDropped)
{
    Scene scene;
    scene.AddAll("a74 b50 c49");
    // Destroys b without telling the delegator. Its entry still counts until a dispatch comes
    // across it, so the count is 3 before and 2 after.
    scene.listeners.erase('b');
    EXPECT_EQ(scene.delegator->GetListenerCount(), 3u);
    EXPECT_EQ(scene.Fire(), "a c ");
    EXPECT_EQ(scene.delegator->GetListenerCount(), 2u);
    // Killed during the dispatch, before its turn.
    scene.Get('a').Once([&](auto&) { scene.listeners.erase('c'); });
    EXPECT_EQ(scene.Fire(), "a ");
    EXPECT_EQ(scene.delegator->GetListenerCount(), 1u);
}

// A listener that died before the add must not decide where the new one goes.
TEST(InputDelegator, AddAfterADeathKeepsTheOrder)
{
    Scene scene;
    scene.AddAll("a74 b50");
    // The dead entry still stands at the front when c and d are added. They must be placed by
    // comparing with b alone: c with 10 behind it, d with 60 before it.
    scene.listeners.erase('a');
    scene.AddAll("c10 d60");
    EXPECT_EQ(scene.Fire(), "d b c ");
}

// Held only for the call: a listener nobody owns is left alone, one whose last owner goes
// inside its own handler dies after the call, and so does the delegator itself.
TEST(InputDelegator, ListenersAndDelegatorLiveThroughTheirCalls)
{
    Scene scene;
    scene.AddAll("a74 b50");
    std::string journal;
    // Lives on the stack with a reference count of 0. If the delegator released a reference in the
    // usual way, the count would fall back to 0 and the probe would be deleted. It writes to a
    // journal of its own, so the scene's text leaves it out.
    Probe unowned("u", 60, &journal);
    scene.delegator->Add(&unowned);
    // Watches a without keeping it alive.
    const util::WeakPtr<Probe> a(scene.listeners['a'].Get());
    scene.Get('a').Once(
        [&](auto&)
        {
            // Drops the last owner outside the delegator. The reference held for the call keeps
            // the probe, and the hook running in it, alive until the handler returns.
            scene.listeners.erase('a');
            scene.journal += a.Get() ? "alive " : "dead ";
        });
    EXPECT_EQ(scene.Fire(), "a alive b ");
    EXPECT_FALSE(a.Get());
    EXPECT_EQ(journal, "u ");
    EXPECT_EQ(unowned.GetRefCount(), 0);

    const util::WeakPtr<input::InputDelegator> delegator(scene.delegator.Get());
    // Takes away the delegator's only owner while it is dispatching. It must still reach c before
    // it is destroyed.
    scene.Get('b').Once([&](auto&) { scene.delegator = nullptr; });
    scene.Add('c', 10);
    scene.journal.clear();
    input::KeyEvent event;
    // Called through the weak pointer, because the scene's own pointer becomes null during the
    // call.
    delegator.Get()->OnKey(event);
    EXPECT_EQ(scene.journal, "b c ");
    EXPECT_FALSE(delegator.Get());
}

struct PriorityCase
{
    const char* name;
    const char* adds;
    char changed;
    int priority;
    const char* order;
};

TEST(InputDelegator, PriorityChangeReSortsAtOnce)
{
    // The sort keeps the order of equals, and a changed priority does not make a listener the
    // newest. So c raised from 10 to 50 stays behind b and a, where adding it again would put it
    // first.
    const PriorityCase cases[] = {
        {"raised behind equals", "a50 b50 c50", 'a', 80, "a c b "},
        {"raised to an equal", "a50 b50 c10", 'c', 50, "b a c "},
        {"lowered in front", "a50 b50 c50", 'c', 10, "b a c "},
        {"lowered past some", "a80 b60 c50 d40", 'a', 45, "b c a d "},
        {"raised past some", "a80 b60 c50 d40", 'd', 70, "a d b c "},
    };
    for (const PriorityCase& c : cases)
    {
        Scene scene;
        scene.AddAll(c.adds);
        scene.Get(c.changed).SetPriority(c.priority);
        EXPECT_EQ(scene.Fire(), c.order) << c.name;
    }
}

// During a dispatch the re-sort waits, so every listener is called exactly once.
TEST(InputDelegator, PriorityChangeDuringADispatchWaits)
{
    Scene scene;
    scene.AddAll("a50 b50 c50");
    // The walk stands at c, the first of c b a. Sorting at once would give a c b, and a walk by
    // position would then call c again and miss a.
    scene.Get('c').Once([&](auto&) { scene.Get('a').SetPriority(80); });
    EXPECT_EQ(scene.Fire(), "c b a ");
    EXPECT_EQ(scene.Fire(), "a c b ");
}

// One listener in two delegators is re-sorted in both, also after it was added again.
TEST(InputDelegator, ReSortReachesEveryDelegatorHoldingTheListener)
{
    Scene first;
    first.AddAll("a50 b50");
    Scene second;
    second.delegator->Add(first.listeners['a']);
    // Writes to the first scene's journal, so the last dispatch, which runs a probe from each
    // scene, can be read from one text.
    second.listeners['c'] = ProbePtr(new Probe("c", 50, &first.journal));
    second.delegator->Add(second.listeners['c']);
    // Adding again must neither double the entry in this delegator nor cut the listener's tie to
    // the other one.
    for (int i = 0; i < 3; ++i)
        first.delegator->Add(first.listeners['a']);
    first.Get('b').SetPriority(90);
    EXPECT_EQ(first.Fire(), "b a ");
    // In the second delegator c was the newer of two equals and stood first. Only a re-sort there
    // as well gives "a c ".
    first.Get('a').SetPriority(95);
    EXPECT_EQ(first.Fire(), "a b ");
    first.journal.clear();
    input::KeyEvent event;
    second.delegator->OnKey(event);
    EXPECT_EQ(first.journal, "a c ");
}

// A throwing listener is reported and the dispatch goes on; changes it queued are applied.
TEST(InputDelegator, ThrowingListenerIsLoggedAndTheOthersServed)
{
    Scene scene;
    scene.AddAll("a74 b50 c49");
    scene.listeners['d'] = ProbePtr(new Probe("d", 80, &scene.journal));
    scene.Get('a').Once(
        [&](auto&)
        {
            // Queued before the throw, so it must survive the exception: d is absent from this
            // dispatch and leads the next.
            scene.delegator->Add(scene.listeners['d']);
            throw std::runtime_error("boom");
        });
    // Not a std::exception, so it takes the other branch and is logged as unknown, with no message
    // text.
    scene.Get('b').Once([](auto&) { throw 42; });
    testsupport::LogCapture capture;
    EXPECT_EQ(scene.Fire(), "a b c ");
    const std::vector<testsupport::LogCapture::Entry>& log = capture.Entries();
    // Two entries for each throw, an error followed by a warning. It is an ASSERT because the
    // checks below index into the log.
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(capture.Texts());
    EXPECT_EQ(log[0].level, logging::LOG_ERROR);
    EXPECT_EQ(log[0].text, "Exception caught in InputDelegator::FireEvent");
    // Finding the text at position 0 means that the entry starts with it. What follows the prefix
    // is left unchecked.
    EXPECT_EQ(log[1].level, logging::LOG_WARNING);
    EXPECT_EQ(log[1].text.rfind("Caught exception: boom, ", 0), 0u) << log[1].text;
    EXPECT_EQ(log[2].text, "Exception caught in InputDelegator::FireEvent");
    EXPECT_EQ(log[3].text.rfind("Caught an unknown exception: ", 0), 0u) << log[3].text;
    EXPECT_EQ(scene.Fire(), "d a b c ");
}

// Each handler of the delegator reaches the same handler of its listeners.
TEST(InputDelegator, EveryKindReachesItsOwnHandler)
{
    std::string journal;
    input::InputDelegator delegator(50);
    // With the last argument true the probe writes the handler's name after its own, as in "p:key
    // ".
    Probe listener("p", 50, &journal, true);
    delegator.Add(&listener);
    const math::Vec2 at(1, 2);
    SDL_Event raw = {};
    raw.type = SDL_QUIT;
    const input::DragEvent drag(at, at, at, 329);
    // Pairs a call on the delegator with the one entry it must cause. An event passed on to a
    // wrong handler, or to two of them, would change the text.
    const std::vector<std::pair<std::function<void()>, std::string>> kinds = {
        {[&] { delegator.OnMouseMove(input::MouseMoveEvent(at, at)); }, "p:move "},
        {[&] { delegator.OnKey(input::KeyEvent()); }, "p:key "},
        {[&] { delegator.OnInputEvent(input::InputEvent(raw)); }, "p:input "},
        {[&] { delegator.OnDragStart(drag); }, "p:dragstart "},
        {[&] { delegator.OnDrag(drag); }, "p:drag "},
        {[&] { delegator.OnDragEnd(drag); }, "p:dragend "},
        {[&] { delegator.OnClick(input::ClickEvent(at, 329, 2)); }, "p:click "},
        {[&] { delegator.OnJoyAxis(input::JoyAxisEvent(input::JoystickPtr(), 1)); }, "p:joyaxis "},
    };
    for (const auto& kind : kinds)
    {
        journal.clear();
        kind.first();
        EXPECT_EQ(journal, kind.second);
    }
}

} // namespace
