/*
 * Checks how the input service turns mouse buttons, moves and time into clicks and drags. Run()
 * reads a short script, builds an SDL event for each button or move word and lets the service poll
 * it, while the fixture's journal writes down what the listeners get. A table pairs scripts with
 * the exact journal expected, under different scales and tolerances. The last test adds a journal
 * of its own for the modifier keys carried by the events.
 */
#include "ServiceFixture.h"

#include <SDL_keysym.h>

#include <sstream>

namespace
{

// The GUI's answers at a scale, with or without pen input at its default tolerances.
class Environment : public input::InputEnvironment
{
public:
    Environment(math::real scale, bool pen) : m_scale(scale), m_pen(pen) {}
    math::real GetScale() const override { return m_scale; }
    // Both tolerances are inclusive: a distance of exactly 5 or a hold of exactly 0.3 s still
    // gives a click.
    math::real GetClickTolerance() const override { return m_pen ? 25 : 5; }
    math::real GetClickTimeTolerance() const override { return m_pen ? 0.9f : 0.3f; }

private:
    math::real m_scale;
    bool m_pen;
};

struct Gesture
{
    const char* name;
    // "plain", "pen" or "scale2".
    const char* environment;
    // L, M, R the three buttons, W and V the wheel up and down, + pressed and - released;
    // "m6,0" a move to that pixel; "t310" the clock 310 ms on; "U" an Update. A "!" before an
    // event makes the listener consume it. Each event is polled by an Update of its own.
    const char* script;
    // "k329+" and "k329-" are the press and release of L, with 330 for M, 331 for R, 332 for W and
    // 333 for V. "c2@1,2" is the second click of a sequence at 1,2; "ds" and "de" are a drag's
    // start and end with their place, and "d2,1@6,5" is a drag movement of 2,1 that arrives at
    // 6,5.
    const char* journal;
};

class ClickDragTest : public fixture::ServiceTest
{
protected:
    void Run(const char* script)
    {
        std::istringstream words(script);
        std::string word;
        // Every Run starts its pointer at 0,0, and buttons are reported where the last move left
        // it.
        Sint16 x = 0, y = 0;
        while (words >> word)
        {
            if (word == "U")
            {
                Service().Update();
                continue;
            }
            if (word[0] == 't')
            {
                Advance(std::stoul(word.substr(1)));
                continue;
            }
            // The mark is cut off and the rest read as an event. Words for the clock and for
            // Update were dealt with above, so it has no use in front of them.
            if (word[0] == '!')
            {
                journal->consumeNext = true;
                word.erase(0, 1);
            }
            SDL_Event event{};
            if (word[0] == 'm')
            {
                const size_t comma = word.find(',');
                const Sint16 toX = Sint16(std::stoi(word.substr(1, comma - 1)));
                const Sint16 toY = Sint16(std::stoi(word.substr(comma + 1)));
                event.type = SDL_MOUSEMOTION;
                event.motion.x = Uint16(toX);
                event.motion.y = Uint16(toY);
                // The movement is counted from the last scripted place, even if that move was
                // consumed. After "!m9,0" a move to 10,0 therefore drags by 1,0 and not by 4,0.
                event.motion.xrel = Sint16(toX - x);
                event.motion.yrel = Sint16(toY - y);
                x = toX;
                y = toY;
            }
            else
            {
                const bool pressed = word[1] == '+';
                event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                // SDL numbers the buttons from 1 in the order left, middle, right, wheel up, wheel
                // down, so R at index 2 becomes button 3.
                event.button.button = Uint8(std::string("LMRWV").find(word[0]) + 1);
                event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
                event.button.x = Uint16(x);
                event.button.y = Uint16(y);
            }
            Push(event);
            Service().Update();
        }
    }
};

TEST_F(ClickDragTest, GesturesGiveClicksAndDrags)
{
    // The distance is a straight line: 3,4 is 5 units and still a click. The clicks of a sequence
    // are reported at its first press, and after the third a new sequence begins. Time also runs
    // from the first press: in "a second press held" the waits of 100 and 201 ms add up to 301,
    // past the limit, though the second press itself was held for only 201. At scale 2, pixel 112
    // is 56 in GUI units, 6 from the press at 50 and so beyond the tolerance.
    const Gesture gestures[] = {
        {"click", "plain", "m1,2 L+ L-", "k329+ k329- c1@1,2"},
        {"double and triple click, then a new sequence", "plain",
         "m1,2 L+ L- m3,3 L+ L- L+ t200 L- L+ L-",
         "k329+ k329- c1@1,2 k329+ k329- c2@1,2 k329+ k329- c3@1,2 k329+ k329- c1@3,3"},
        {"held still past the time tolerance", "plain", "m4,4 L+ t301 U m6,5 L-",
         "k329+ ds@4,4 d2,1@6,5 k329- de@6,5"},
        {"held just to the time tolerance", "plain", "L+ t300 U L-", "k329+ k329- c1@0,0"},
        {"6 units at once, then moves", "plain", "L+ m6,0 m8,1 M+ M- L-",
         "k329+ ds@0,0 d6,0@6,0 d2,1@8,1 k330+ k330- k329- de@8,1"},
        {"5 units is within the tolerance", "plain", "L+ m3,4 L-", "k329+ k329- c1@0,0"},
        {"a consumed move does not count", "plain", "L+ !m6,0 m4,0 L-", "k329+ k329- c1@0,0"},
        {"a consumed move during a drag drags nothing", "plain", "L+ m6,0 !m9,0 m10,0 L-",
         "k329+ ds@0,0 d6,0@6,0 d1,0@10,0 k329- de@10,0"},
        {"a consumed press begins no sequence", "plain", "!L+ L- t400 U", "k329+ k329-"},
        {"a consumed release counts no click and the sequence times out", "plain",
         "L+ !L- t301 U m2,2 L+ L-", "k329+ k329- k329+ k329- c1@2,2"},
        {"a consumed release still ends the drag", "plain", "L+ m6,0 !L- m9,0",
         "k329+ ds@0,0 d6,0@6,0 k329- de@6,0"},
        {"the right button inside a left sequence", "plain", "L+ R+ R- L- R+ m9,9 R-",
         "k329+ k331+ k331- k329- c1@0,0 k331+ k331-"},
        {"the wheel", "plain", "W+ W- V+ V-", "k332+ k332- k333+ k333-"},
        {"a second press held drags from the first press", "plain",
         "m1,1 L+ L- m3,3 t100 L+ t201 U L-",
         "k329+ k329- c1@1,1 k329+ ds@1,1 d2,2@3,3 k329- de@3,3"},
        {"moving away with the button up ends the sequence", "plain", "L+ L- m6,0 L+ L-",
         "k329+ k329- c1@0,0 k329+ k329- c1@6,0"},
        {"the right button drags too", "plain", "R+ m0,9 R-", "k331+ ds@0,0 d0,9@0,9 k331- de@0,9"},
        {"pen: 24 units and 0.8 s are a click", "pen", "L+ m24,0 t800 U L-", "k329+ k329- c1@0,0"},
        {"pen: 26 units are a drag", "pen", "L+ m26,0 L-", "k329+ ds@0,0 d26,0@26,0 k329- de@26,0"},
        {"pen: held past 0.9 s", "pen", "L+ t901 U L-", "k329+ ds@0,0 k329- de@0,0"},
        {"scale 2: positions and movements in GUI units", "scale2", "m100,50 L+ L- L+ m112,50 L-",
         "k329+ k329- c1@50,25 k329+ ds@50,25 d6,0@56,25 k329- de@56,25"},
    };
    for (const Gesture& gesture : gestures)
    {
        const std::string environment = gesture.environment;
        // A plain gesture runs with no environment installed, on the service's default answers.
        if (environment != "plain")
            input::InputEnvironment::Install(
                new Environment(environment == "scale2" ? 2 : 1, environment == "pen"));
        Run(gesture.script);
        EXPECT_EQ(journal->text, gesture.journal) << gesture.name;
        // Back to the defaults, so that a pen or scale gesture doesn't affect the next plain one.
        // The journal is compared as a whole and must also start empty each time.
        input::InputEnvironment::Install(nullptr);
        Reset();
    }
}

// The drag that begins in an Update starts and moves by the whole way at once.
TEST_F(ClickDragTest, TimedOutPressDragsToThePointer)
{
    // Both moves stay within 5 units, so nothing is reported until 301 ms have passed. The Update
    // then starts the drag at the press and sends the 4,0 gathered so far as one movement.
    Run("L+ m2,0 m4,0 t301 U m5,1");
    EXPECT_EQ(journal->text, "k329+ ds@0,0 d4,0@4,0 d1,1@5,1");
}

// Writes the modifiers of every click and drag event: "c:cs" a click with Ctrl and Shift.
class ModifierJournal : public input::InputListener
{
public:
    ModifierJournal() : InputListener(60) {}
    void OnClick(const input::ClickEvent& e) override { Write("c", e); }
    void OnDragStart(const input::DragEvent& e) override { Write("ds", e); }
    void OnDrag(const input::DragEvent& e) override { Write("d", e); }
    void OnDragEnd(const input::DragEvent& e) override { Write("de", e); }

    std::string text;

private:
    // Takes only the modifier part that click and drag events have in common. The letters are
    // written in the order a, c, s, whichever key was pressed first.
    void Write(const std::string& entry, const input::ModifierKeys& keys)
    {
        text += (text.empty() ? "" : " ") + entry + ":" + (keys.alt ? "a" : "") +
                (keys.ctrl ? "c" : "") + (keys.shift ? "s" : "");
    }
};

// Clicks and drags carry the modifiers held when they are made, either side's.
TEST_F(ClickDragTest, ClicksAndDragsCarryTheModifiersHeldWhenTheyAreMade)
{
    const util::SharedPtr<ModifierJournal> modifiers(new ModifierJournal);
    Service().Add(modifiers);
    // The Update polls the key event at once, so the modifier is known before the next script
    // runs.
    const auto key = [this](int sym, bool pressed)
    {
        Push(SDLKey(pressed, sym));
        Service().Update();
    };
    key(SDLK_LCTRL, true);
    Run("L+ L-");
    key(SDLK_LCTRL, false);
    key(SDLK_RSHIFT, true);
    key(SDLK_LALT, true);
    // The move of 6 units passes the tolerance, so this press gives a start, a movement and an
    // end, each with alt and shift.
    Run("L+ m6,0 L-");
    key(SDLK_RSHIFT, false);
    key(SDLK_LALT, false);
    Run("m9,0 L+ L-");
    EXPECT_EQ("c:c ds:as d:as de:as c:", modifiers->text);
    Service().Remove(modifiers);
}

} // namespace
