/*
 * Calls the service's own handlers with finished events, without SDL's queue, and checks the key
 * and mouse state that the service and its listeners then report. The service is shared by all
 * tests, so the fixture notes every key it presses through Feed and releases the rest when it is
 * destroyed. Probes record the order of calls, and their hooks read the service's state in the
 * middle of a dispatch.
 */
#include "Probe.h"

#include "input/Input.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

using probe::Probe;
using probe::ProbePtr;

// The service lives for the whole test program: every test releases the keys it pressed.
class InputTest : public ::testing::Test
{
protected:
    ~InputTest() override { ReleaseAll(); }

    static input::Input& Service() { return *input::Input::GetInstance(); }

    // Keeps the set in step with the service, so a test that presses keys should do it through
    // here, or the key stays held for the next test.
    void Feed(int key, bool pressed)
    {
        if (pressed)
            m_pressed.insert(key);
        else
            m_pressed.erase(key);
        Service().OnKey(input::KeyEvent(key, 0, pressed, math::Vec2()));
    }
    void PressAll(const std::vector<int>& keys)
    {
        for (int key : keys)
            Feed(key, true);
    }
    void ReleaseAll()
    {
        // A copy, because Feed erases from m_pressed and would invalidate the iterator of a loop
        // over the set itself.
        const std::set<int> pressed = m_pressed;
        for (int key : pressed)
            Feed(key, false);
    }

private:
    std::set<int> m_pressed;
};

struct ModifierCase
{
    std::vector<int> held;
    // IsKeyDown of 324 to 327, then IsModifierDown of 0 to 13.
    const char* generic;
    const char* modifiers;
};

TEST_F(InputTest, GenericKeysAndModifiersFollowEitherSide)
{
    // Numbers 0, 3, 6 and 9 mean either side of a modifier, and the two after each mean one side:
    // 304 sets 0 and 1, 303 sets 0 and 2. 12 and 13 belong to keys 300 and 301. The last row feeds
    // 325 itself and still expects dots, because the generic keys follow the two sides and have no
    // state of their own.
    const ModifierCase cases[] = {
        {{}, "....", ".............."},
        {{304}, ".s..", "ss............"},
        {{303}, ".s..", "s.s..........."},
        {{306}, "c...", "...cc........."},
        {{305}, "c...", "...c.c........"},
        {{308}, "..a.", "......aa......"},
        {{307}, "..a.", "......a.a....."},
        {{310}, "...m", ".........mm..."},
        {{309}, "...m", ".........m.m.."},
        {{300, 301}, "....", "............nc"},
        {{304, 303, 306, 307}, "csa.", "ssscc.a.a....."},
        {{97, 325, 329}, "....", ".............."},
    };
    for (const ModifierCase& c : cases)
    {
        PressAll(c.held);
        std::string generic, modifiers;
        for (int key = 324; key <= 327; ++key)
            generic += Service().IsKeyDown(key) ? "csam"[key - 324] : '.';
        for (int which = 0; which < 14; ++which)
            modifiers += Service().IsModifierDown(which) ? c.modifiers[which] : '.';
        const std::string held = ::testing::PrintToString(c.held);
        EXPECT_EQ(generic, c.generic) << held;
        EXPECT_EQ(modifiers, c.modifiers) << held;
        // One below and one above the valid range of 0 to 13; both must answer false.
        EXPECT_FALSE(Service().IsModifierDown(-1)) << held;
        EXPECT_FALSE(Service().IsModifierDown(14)) << held;
        ReleaseAll();
    }
}

// The record asks the service when it is made, before the service records its key.
TEST_F(InputTest, KeyEventCarriesTheModifiersOfItsMaking)
{
    // The service has not recorded the press yet, so the flag is still false. The release below is
    // made while 304 is held and therefore carries shift.
    EXPECT_FALSE(input::KeyEvent(304, 0, true, math::Vec2()).shift);
    Feed(304, true);
    const input::KeyEvent release(304, 0, false, math::Vec2(3, 4));
    EXPECT_TRUE(release.shift);
    EXPECT_FALSE(release.ctrl);
    EXPECT_FALSE(release.alt);
    EXPECT_EQ(release.mousePos.x, 3);
    EXPECT_EQ(release.mousePos.y, 4);
    // Both are keys of the other side than 304, and the flags do not tell the sides apart.
    Feed(305, true);
    Feed(307, true);
    const input::KeyEvent a(97, 'a', true, math::Vec2());
    EXPECT_EQ(std::string({a.shift ? 's' : '.', a.ctrl ? 'c' : '.', a.alt ? 'a' : '.'}), "sca");
    EXPECT_EQ(a.character, 'a');
    EXPECT_FALSE(a.handled);
}

// The state is recorded before the dispatch and also when an earlier listener consumed the
// event; a listener sees a key held only when the press reached it unhandled.
TEST_F(InputTest, ServiceAndListenersKeepKeyStates)
{
    std::string journal;
    // The priorities fix the order: seeing with 90, consumer with 80, blind with 60. So seeing
    // gets the event before it is consumed and blind gets it after, though both are called.
    ProbePtr consumer(new Probe("c", 80, &journal));
    ProbePtr blind(new Probe("b", 60, &journal));
    ProbePtr seeing(new Probe("s", 90, &journal));
    std::string during;
    consumer->Always(
        [&](const input::GeneralEvent& e)
        {
            // Read inside the dispatch, so the press adds 1 and the release 0, which makes "10".
            during += Service().IsKeyDown(97) ? "1" : "0";
            e.SetHandled(true);
        });
    for (const ProbePtr& listener : {consumer, blind, seeing})
        Service().Add(listener);

    Feed(97, true);
    EXPECT_TRUE(Service().IsKeyDown(97));
    EXPECT_TRUE(seeing->IsKeyDown(97));
    // The press did reach blind, as the journal shows, but already handled, so for this listener
    // the key is not held.
    EXPECT_FALSE(blind->IsKeyDown(97));
    Feed(97, false);
    EXPECT_FALSE(seeing->IsKeyDown(97));
    EXPECT_EQ(during, "10");
    EXPECT_EQ(journal, "s c b s c b ");

    // A press that bypassed the service is not a held key.
    input::KeyEvent press;
    press.key = 98;
    press.pressed = true;
    seeing->OnKey(press);
    EXPECT_FALSE(seeing->IsKeyDown(98));
}

TEST_F(InputTest, MouseMoveStoresThePositionBeforeTheDispatch)
{
    std::string journal;
    ProbePtr listener(new Probe("p", 50, &journal));
    math::Vec2 seen;
    // Read from the service inside the handler, which shows that the position was stored before
    // the listeners were called.
    listener->Always([&](auto&) { seen = Service().GetMousePos(); });
    Service().Add(listener);
    // 12.5 has an exact float value, so the checks can compare for equality, and the fraction
    // shows that positions are not rounded to whole units.
    Service().OnMouseMove(input::MouseMoveEvent(math::Vec2(12.5f, 7), math::Vec2(1, -1)));
    EXPECT_EQ(seen.x, 12.5f);
    EXPECT_EQ(seen.y, 7);
    EXPECT_EQ(Service().GetMousePos().x, 12.5f);
    EXPECT_EQ(journal, "p ");
}

} // namespace
