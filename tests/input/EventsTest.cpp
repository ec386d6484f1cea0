/*
 * Drives the input service with SDL events, most of them queued with Push and handled by Update,
 * some handed over directly, and compares what a journal listener wrote with an expected text. In
 * that text k stands before a key number with + for a press and - for a release, i before an SDL
 * event type, a before an axis, and m before a mouse motion. Hooks such as onKey and always run
 * inside the dispatch, so a test can look at the service or change the event at that moment. Most
 * tables clear the journal before each row, because the text otherwise grows over the whole test.
 */
#include "FakeJoysticks.h"
#include "ServiceFixture.h"

#include "support/LogCapture.h"

namespace
{

using EventsTest = fixture::ServiceTest;

// One character per modifier in the fixed order shift, ctrl, alt, with a dot for one that is up:
// shift alone gives "s..".
std::string Flags(const input::KeyEvent& e)
{
    return std::string(e.shift ? "s" : ".") + (e.ctrl ? "c" : ".") + (e.alt ? "a" : ".");
}

// Each side's modifier comes first, recorded before its twin is made: the twin's flags already
// include the press and no longer include the release.
TEST_F(EventsTest, SideModifiersAreFollowedByTheirGenericTwin)
{
    struct Case
    {
        int key;
        const char* journal;
    };
    // The sides map in pairs: 303 and 304 to 325, 305 and 306 to 324, 307 and 308 to 326, 309 and
    // 310 to 327. The last pair sets none of the three flags, so its rows show dots throughout,
    // and 97 has no twin at all.
    const Case cases[] = {
        {304, "k304+ ... k325+ s.. k304- s.. k325- ..."},
        {303, "k303+ ... k325+ s.. k303- s.. k325- ..."},
        {306, "k306+ ... k324+ .c. k306- .c. k324- ..."},
        {305, "k305+ ... k324+ .c. k305- .c. k324- ..."},
        {308, "k308+ ... k326+ ..a k308- ..a k326- ..."},
        {307, "k307+ ... k326+ ..a k307- ..a k326- ..."},
        {310, "k310+ ... k327+ ... k310- ... k327- ..."},
        {309, "k309+ ... k327+ ... k309- ... k327- ..."},
        {97, "k97+ ... k97- ..."},
    };
    // The hook runs after the journal has written the key itself, so every key is followed by its
    // flags, as in "k325+ s..".
    journal->onKey = [&](const input::KeyEvent& e) { journal->text += " " + Flags(e); };
    for (const Case& c : cases)
    {
        journal->text.clear();
        Push(SDLKey(true, c.key));
        Service().Update();
        // Asked between press and release, while the side key is still held. Any of the four
        // generic keys counts, and 97 must leave all of them up.
        const bool genericDown = Service().IsKeyDown(325) || Service().IsKeyDown(324) ||
                                 Service().IsKeyDown(326) || Service().IsKeyDown(327);
        EXPECT_EQ(genericDown, c.key != 97) << c.key;
        Push(SDLKey(false, c.key));
        Service().Update();
        EXPECT_EQ(journal->text, c.journal) << c.key;
    }
}

TEST_F(EventsTest, TwinConsumedMarksTheSideKeyConsumed)
{
    // Only the twin is consumed here, yet the side key's own event must come back handled, since
    // that is the event the sender holds. The later press of 97 starts unhandled, so the mark does
    // not carry over.
    journal->onKey = [&](const input::KeyEvent& e)
    {
        if (e.key == 325)
            e.SetHandled(true);
    };
    input::KeyEvent shift(304, 0, true, math::Vec2());
    Service().FireKeyEvent(shift);
    EXPECT_TRUE(shift.handled);
    input::KeyEvent a(97, 'a', true, math::Vec2());
    Service().FireKeyEvent(a);
    EXPECT_FALSE(a.handled);
    EXPECT_EQ(journal->text, "k304+ k325+ k97+");
}

TEST_F(EventsTest, KeyStateIsRecordedBeforeTheDispatch)
{
    std::string seen;
    journal->onKey = [&](const input::KeyEvent& e)
    { seen += Service().IsKeyDown(e.key) ? "1" : "0"; };
    // Covers a letter, a function key, a mouse button and a joystick button. Each adds "10": down
    // while its press is dispatched, already up while its release is, which makes eight digits for
    // four keys.
    for (int key : {97, 282, 329, 584})
    {
        input::KeyEvent press(key, 0, true, math::Vec2());
        Service().FireKeyEvent(press);
        input::KeyEvent release(key, 0, false, math::Vec2());
        Service().FireKeyEvent(release);
    }
    EXPECT_EQ(seen, "10101010");
}

TEST_F(EventsTest, KeyZeroReachesNobody)
{
    // Key 0 is dropped on both ways in, from the SDL queue even when it carries a character, and
    // from a direct call.
    Push(SDLKey(true, 0, 'x'));
    Service().Update();
    input::KeyEvent zero(0, 0, true, math::Vec2());
    Service().FireKeyEvent(zero);
    EXPECT_EQ(journal->text, "");
    EXPECT_FALSE(Service().IsKeyDown(0));
}

// A character beyond 8 bits would type another one; it types none.
TEST_F(EventsTest, KeysCarryTheirEightBitCharacter)
{
    struct Case
    {
        Uint16 unicode;
        char character;
    };
    // 0xFF is the last value that passes. Cutting 0x20AC to its low byte would give 0xAC, a
    // different character, so it must become 0. The casts are needed where char is signed, because
    // 0xE9 does not fit it and braces refuse to narrow.
    const Case cases[] = {
        {'a', 'a'},  {'A', 'A'}, {0xE9, char(0xE9)}, {0xFF, char(0xFF)}, {0x100, 0},
        {0x20AC, 0}, {0, 0}};
    std::vector<char> seen;
    journal->onKey = [&](const input::KeyEvent& e) { seen.push_back(e.character); };
    for (const Case& c : cases)
    {
        seen.clear();
        Push(SDLKey(true, 97, c.unicode));
        Push(SDLKey(false, 97, c.unicode));
        Service().Update();
        // Two entries, because the release carries the character as well as the press.
        EXPECT_EQ(seen, std::vector<char>(2, c.character)) << c.unicode;
    }
}

// The four directions of a hat are keys; every change comes in the order up, right, down,
// left, so a release may come before a press.
TEST_F(EventsTest, HatsAndJoystickButtonsAreKeys)
{
    struct Step
    {
        Uint8 type;
        Uint8 which;
        Uint8 number;
        Uint8 value;
        const char* journal;
    };
    // The rows build on each other, since each hat value is compared with the one before: RIGHT
    // after UP releases 840 and presses 841, and a second UP changes nothing. Joystick 1 lies 384
    // keys above joystick 0 and each hat takes four keys, so down on its hat 2 is 840 + 384 + 2 *
    // 4 + 2 = 1234. Its button 2 is 584 + 384 + 2 = 970.
    const Step steps[] = {
        {SDL_JOYHATMOTION, 0, 0, SDL_HAT_UP, "k840+"},
        {SDL_JOYHATMOTION, 0, 0, SDL_HAT_RIGHT, "k840- k841+"},
        {SDL_JOYHATMOTION, 0, 0, SDL_HAT_UP, "k840+ k841-"},
        {SDL_JOYHATMOTION, 0, 0, SDL_HAT_UP, ""},
        {SDL_JOYHATMOTION, 0, 0, SDL_HAT_LEFTDOWN, "k840- k842+ k843+"},
        {SDL_JOYHATMOTION, 0, 0, SDL_HAT_CENTERED, "k842- k843-"},
        {SDL_JOYHATMOTION, 1, 2, SDL_HAT_DOWN, "k1234+"},
        {SDL_JOYHATMOTION, 1, 2, SDL_HAT_CENTERED, "k1234-"},
        {SDL_JOYBUTTONDOWN, 0, 0, 0, "k584+"},
        {SDL_JOYBUTTONUP, 0, 0, 0, "k584-"},
        {SDL_JOYBUTTONDOWN, 1, 2, 0, "k970+"},
        {SDL_JOYBUTTONUP, 1, 2, 0, "k970-"},
    };
    for (const Step& step : steps)
    {
        journal->text.clear();
        SDL_Event event{};
        event.type = step.type;
        // SDL_Event is a union, so only the member that belongs to the type is filled. The
        // button's state field is not set, so the expected + or - follows from the event type
        // alone.
        if (step.type == SDL_JOYHATMOTION)
        {
            event.jhat.which = step.which;
            event.jhat.hat = step.number;
            event.jhat.value = step.value;
        }
        else
        {
            event.jbutton.which = step.which;
            event.jbutton.button = step.number;
        }
        Push(event);
        Service().Update();
        EXPECT_EQ(journal->text, step.journal)
            << int(step.type) << " " << int(step.which) << " " << int(step.value);
    }
}

TEST_F(EventsTest, AxisEventsPointToTheirJoystick)
{
    // The fake devices must be in place before OpenJoysticks, which looks for joysticks through
    // them.
    fixture::FakeJoysticks devices({{"Pad", {0, 0}}, {"Stick", {0, 0, 0}}});
    Service().OpenJoysticks();
    // No device has index 7, so that event arrives with a null joystick instead of being dropped.
    // Axis 2 is also beyond the two axes of device 0, and its event is still delivered.
    for (Uint8 which : {1, 0, 7})
    {
        SDL_Event event{};
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.which = which;
        event.jaxis.axis = 2;
        event.jaxis.value = 1000;
        Push(event);
    }
    Service().Update();
    EXPECT_EQ(journal->text, "a2@1 a2@0 a2@null");
}

// Every type SDL 1.2 has: window events pass whole, the ball and an empty system message
// are dropped, and types beyond the first user type are unknown.
TEST_F(EventsTest, OtherEventTypes)
{
    struct Case
    {
        Uint8 type;
        const char* journal;
        bool unknown;
    };
    // The number after i is SDL's own value of the type, for example 12 for SDL_QUIT. Dropped and
    // unknown types both leave the journal empty, and only the unknown ones log a warning.
    const Case cases[] = {
        {SDL_ACTIVEEVENT, "i1", false},  {SDL_QUIT, "i12", false},
        {SDL_VIDEORESIZE, "i16", false}, {SDL_VIDEOEXPOSE, "i17", false},
        {SDL_USEREVENT, "i24", false},   {SDL_USEREVENT + 1, "", true},
        {SDL_NUMEVENTS - 1, "", true},   {SDL_EVENT_RESERVEDA, "", true},
        {SDL_EVENT_RESERVED7, "", true}, {SDL_NOEVENT, "", true},
        {SDL_JOYBALLMOTION, "", false},  {SDL_SYSWMEVENT, "", false},
    };
    for (const Case& c : cases)
    {
        journal->text.clear();
        // A new capture for every row, so that the entry count below belongs to this event alone.
        testsupport::LogCapture log;
        SDL_Event event{};
        event.type = c.type;
        // Called directly, so nothing else waiting in SDL's queue can take part.
        Service().HandleEvent(event);
        EXPECT_EQ(journal->text, c.journal) << int(c.type);
        const bool warned = log.Contains("Unknown Event from SDL");
        EXPECT_EQ(warned, c.unknown) << int(c.type);
        // Exactly one entry for an unknown type, and silence for the known ones, including those
        // that are dropped.
        EXPECT_EQ(log.Entries().size(), c.unknown ? 1u : 0u) << int(c.type);
    }
}

// A clock that moves 10 ms with every event handled: three fit into the 30 ms budget, and the
// rest wait for the next frame in their order.
TEST_F(EventsTest, PollingStopsWhenTheBudgetIsSpent)
{
    // Runs for every event handled and moves the test's clock, so the budget is spent without real
    // waiting.
    journal->always = [this](const input::GeneralEvent&) { Advance(10); };
    // Seven presses, 97 to 103, are handled three, three and one per Update. The journal is not
    // cleared in between, so each expectation also shows that nothing was repeated or lost.
    for (int key = 97; key < 104; ++key)
        Push(SDLKey(true, key));
    Service().Update();
    EXPECT_EQ(journal->text, "k97+ k98+ k99+");
    Service().Update();
    EXPECT_EQ(journal->text, "k97+ k98+ k99+ k100+ k101+ k102+");
    Service().Update();
    EXPECT_EQ(journal->text, "k97+ k98+ k99+ k100+ k101+ k102+ k103+");
    for (int key = 97; key < 104; ++key)
        Push(SDLKey(false, key));
    // With the hook gone the clock stands still during the dispatch, so a single Update takes all
    // seven releases. With it only three would fit, and keys would stay held.
    journal->always = nullptr;
    Service().Update();
}

TEST_F(EventsTest, MouseMovesInGuiUnitsAndTheirMotion)
{
    journal->withMoves = true;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    // The journal writes the motion first and the position after the @, so these four values
    // become "m-5,2@640,3".
    event.motion.x = 640;
    event.motion.y = 3;
    event.motion.xrel = -5;
    event.motion.yrel = 2;
    Push(event);
    Service().Update();
    EXPECT_EQ(journal->text, "m-5,2@640,3");
    EXPECT_EQ(fixture::Format(Service().GetMousePos()), "640,3");
    // Mouse buttons carry the stored position, not their own.
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_WHEELUP;
    // Differs from the stored 640,3 on purpose, so that the check can tell which of the two
    // positions the key event took.
    event.button.x = 1;
    event.button.y = 1;
    std::string position;
    journal->onKey = [&](const input::KeyEvent& e) { position = fixture::Format(e.mousePos); };
    Push(event);
    Service().Update();
    EXPECT_EQ(position, "640,3");
}

} // namespace
