/*
 * Checks key chords: how they are read from and printed as text, compared and hashed, switched on
 * and off by key events, and copied or destroyed. Most tests build a chord with Chord(), which
 * ties it to the fixture's counter, then feed key events through the input service to the host
 * where a chord with keys has its relay. The outcome is read from IsOn(), from the number of
 * callbacks and from the number of live relays in the host.
 */
#include "ChordFixture.h"

#include "input/ButtonInput.h"
#include "input/Key.h"
#include "support/LogCapture.h"
#include "util/HashMap_Closed.h"
#include "util/LexCast.h"

#include <memory>
#include <string>

namespace
{

using fixture::Counter;
using fixture::CounterPtr;
using input::ButtonInput;

using namespace fixture::keys;

class ButtonInputTest : public fixture::ChordTest
{
protected:
    ButtonInputTest() : counter(new Counter()) {}

    // A chord of the text with the counter's callback.
    ButtonInput Chord(const std::string& text, int flags = 0)
    {
        // The callback goes in before the text, because reading "on" already calls the callbacks.
        ButtonInput chord(flags);
        chord.AddCallback(counter->Callback());
        chord.FromString(text);
        return chord;
    }

    CounterPtr counter;
};

TEST_F(ButtonInputTest, KeysAndTextForms)
{
    ButtonInput sides(0);
    sides.AddKey(kRightCtrl);
    sides.AddKey(kLeftCtrl);
    // Both sides of a modifier are stored as one sideless code, so the two keys added become one,
    // and asking for the left code finds nothing.
    EXPECT_EQ((std::set<int>{kCtrl}), sides.GetKeySet());
    EXPECT_EQ("ctrl", sides.ToString());
    EXPECT_TRUE(sides.Contains(kCtrl));
    EXPECT_FALSE(sides.Contains(kLeftCtrl));

    ButtonInput empty(0);
    empty.SetToggle(true);
    // A chord without keys can't be switched on, and its toggle setting isn't printed.
    empty.SetOn(true);
    EXPECT_EQ("", empty.ToString());
    EXPECT_FALSE(empty.IsOn());
    EXPECT_FALSE(empty.HasKeys());

    // A word that names no key costs one warning and is skipped. The double blank in "toggle  a"
    // and the empty text each yield one empty word, hence their warnings. Key names are read in
    // either case and repeats are dropped, but "Toggle" with a capital is taken for an unknown
    // key. "on" is printed only along with "toggle".
    const struct
    {
        const char* text;
        const char* printed;
        bool toggle;
        bool on;
        size_t warnings;
    } cases[] = {
        {"toggle  a", "toggle a", true, false, 1},
        {"on toggle a", "on toggle a", true, true, 0},
        {"toggle on a", "on toggle a", true, true, 0},
        {"on a", "a", false, true, 0},
        {"ctrl nosuchkey a", "ctrl a", false, false, 1},
        {"A Ctrl a", "a ctrl", false, false, 0},
        {"Toggle a", "a", false, false, 1},
        {"", "", false, false, 1},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the warnings of earlier cases out of the count.
        testsupport::LogCapture log;
        ButtonInput chord(0);
        chord.FromString(c.text);
        // The lookup's own "Exception thrown" line comes beside each.
        size_t warnings = 0;
        for (const auto& entry : log.Entries())
            warnings += entry.level == logging::LOG_WARNING &&
                        util::StartsWith(entry.text, "Unknown name of key");
        EXPECT_EQ(c.printed, chord.ToString()) << c.text;
        EXPECT_EQ(c.toggle, chord.IsToggle()) << c.text;
        EXPECT_EQ(c.on, chord.IsOn()) << c.text;
        EXPECT_EQ(c.warnings, warnings) << c.text;
    }
}

TEST_F(ButtonInputTest, ParsingOnCallsTheCallbacksOnce)
{
    // The second "on" finds the chord already on and must not call again.
    const ButtonInput chord = Chord("on toggle on a");
    EXPECT_EQ(1, counter->count);
    EXPECT_TRUE(chord.IsOn());
}

// Every key with a name, alone and after ctrl, plain, toggling and toggling while on.
TEST_F(ButtonInputTest, EveryPrintableChordReadsBackToItself)
{
    const testsupport::LogCapture quiet;
    // The same two chords serve all the texts, so FromString must also replace the keys, toggle
    // and on state left by the text before.
    ButtonInput chord(0);
    ButtonInput copy(0);
    const char* prefixes[] = {"", "toggle ", "on toggle ", "ctrl ", "toggle shift "};
    for (int code = 1; code < input::Key::KEYBUFFERSIZE; ++code)
    {
        util::String name;
        try
        {
            name = input::Key::GetKeyName(code);
        }
        catch (const std::exception&)
        {
            // Codes without a name make GetKeyName throw and are passed over.
            continue;
        }
        for (const char* prefix : prefixes)
        {
            chord.FromString(prefix + name);
            copy.FromString(chord.ToString());
            ASSERT_TRUE(chord.HasKeys()) << prefix + name;
            ASSERT_EQ(chord.KeysToString(), copy.KeysToString()) << prefix + name;
            // Equality ignores the order of keys and the on state, so the printed texts are
            // compared too.
            ASSERT_EQ(chord.ToString(), copy.ToString()) << prefix + name;
            ASSERT_TRUE(chord == copy) << prefix + name;
        }
    }
}

TEST_F(ButtonInputTest, EqualityAndHashIgnoreOrderNotToggle)
{
    const ButtonInput ab = Chord("a b"), ba = Chord("b a"), toggled = Chord("toggle b a"),
                      on = Chord("on b a"), onlyA = Chord("a");
    const ButtonInput::Hasher hash;
    EXPECT_TRUE(ab == ba);
    EXPECT_EQ(hash(ab), hash(ba));
    // The hash is the exclusive or of the key codes, which doesn't depend on their order: 97 ^ 98
    // = 3. A chord without keys gives 0.
    EXPECT_EQ(uint32_t(kA ^ kB), hash(ab));
    EXPECT_TRUE(ab != toggled);
    // The on state is left out of equality, so switching a chord on doesn't change which chords it
    // equals.
    EXPECT_TRUE(ab == on);
    EXPECT_TRUE(ab != onlyA);
    EXPECT_EQ(0u, hash(ButtonInput(0)));
}

// "+a" presses a, "-a" releases it; after each step the chord's state and the callback count.
TEST_F(ButtonInputTest, CtrlAInEveryOrder)
{
    // Key codes are positive, so the sign can carry press or release. Calls are counted when the
    // chord turns on, not when it turns off. In "both ctrls" the release of the left one ends the
    // chord although the right one is still held, so the fourth state is off. Each row releases
    // what it presses, so the next starts with no key held.
    const struct
    {
        const char* name;
        std::vector<int> steps;
        const char* states;
        int calls;
    } cases[] = {
        {"a alone", {kA, -kA}, "..", 0},
        {"ctrl then a", {kLeftCtrl, kA, -kA, -kLeftCtrl}, ".o..", 1},
        {"ctrl then a, ctrl first up", {kLeftCtrl, kA, -kLeftCtrl, -kA}, ".o..", 1},
        {"a then ctrl", {kA, kLeftCtrl, -kLeftCtrl, -kA}, ".o..", 1},
        {"a then ctrl, a first up", {kA, kLeftCtrl, -kA, -kLeftCtrl}, ".o..", 1},
        {"a tapped twice under ctrl", {kRightCtrl, kA, -kA, kA, -kA, -kRightCtrl}, ".o.o..", 2},
        {"both ctrls", {kLeftCtrl, kRightCtrl, kA, -kLeftCtrl, -kA, -kRightCtrl}, "..o...", 1},
    };
    for (const auto& c : cases)
    {
        counter->count = 0;
        const ButtonInput chord = Chord("ctrl a");
        std::string states;
        for (int step : c.steps)
        {
            Feed(step < 0 ? -step : step, step > 0);
            states += chord.IsOn() ? 'o' : '.';
        }
        EXPECT_EQ(c.states, states) << c.name;
        EXPECT_EQ(c.calls, counter->count) << c.name;
    }
}

TEST_F(ButtonInputTest, ToggleFlipsOnEveryPress)
{
    const ButtonInput chord = Chord("toggle a");
    std::string states;
    for (int i = 0; i < 3; ++i)
    {
        Press(kA);
        states += chord.IsOn() ? 'o' : '.';
        Release(kA);
        states += chord.IsOn() ? 'o' : '.';
    }
    // The first press turns the chord on, the second off, the third on, and releases change
    // nothing. Only the two presses that turn it on call the callback.
    EXPECT_EQ("oo..oo", states);
    EXPECT_EQ(2, counter->count);
}

// A listener above the relays that consumes every key.
class Consumer : public input::InputListener
{
public:
    Consumer() : InputListener(80) {}
    void OnKey(const input::KeyEvent& event) override { event.SetHandled(true); }
};

TEST_F(ButtonInputTest, AHandledPressIsIgnoredItsReleaseCounts)
{
    const ButtonInput chord = Chord("a");
    Press(kA);
    ASSERT_TRUE(chord.IsOn());
    const util::SharedPtr<Consumer> consumer(new Consumer());
    // Added to the relays' own host, so it handles the event before they see it. The host belongs
    // to this test's environment, so the listener needn't be removed.
    host().Add(consumer);
    Release(kA);
    EXPECT_FALSE(chord.IsOn());
    Press(kA);
    EXPECT_FALSE(chord.IsOn());
    EXPECT_EQ(1, counter->count);
}

TEST_F(ButtonInputTest, WhilePausedPressesAreIgnoredReleasesCount)
{
    bool& running = simulationRunning();
    // The flag ties the first chord to the running simulation; the second, without it, must react
    // during the pause as well.
    const ButtonInput paused = Chord("a", ButtonInput::s_onlyWhileRunning);
    const ButtonInput always = Chord("b");
    Press(kA);
    EXPECT_TRUE(paused.IsOn());
    EXPECT_TRUE(paused.IsDown());
    running = false;
    // The chord is still on here, but IsDown also asks whether the simulation runs.
    EXPECT_FALSE(paused.IsDown());
    Release(kA);
    EXPECT_FALSE(paused.IsOn()) << "a release during the pause must turn the chord off";
    Press(kA);
    EXPECT_FALSE(paused.IsOn());
    Press(kB);
    EXPECT_TRUE(always.IsOn());
    running = true;
    // The key is still held from the press ignored in the pause, so it is let go first to make the
    // next press a new one.
    Release(kA);
    Press(kA);
    EXPECT_TRUE(paused.IsOn());
    // One call for the first press of a, one for b and one for a after the pause.
    EXPECT_EQ(3, counter->count);
}

TEST_F(ButtonInputTest, RelayIsRegisteredExactlyWhileTheChordHoldsKeys)
{
    // Counts are taken relative to this number, so other listeners in the host don't matter.
    const size_t base = LiveRelays();
    {
        ButtonInput chord(0);
        EXPECT_EQ(base, LiveRelays());
        chord.AddKey(kA);
        EXPECT_EQ(base + 1, LiveRelays());
        chord.AddKey(kB);
        // One relay serves the whole chord, however many keys it has.
        EXPECT_EQ(base + 1, LiveRelays());
        // The text replaces the old keys before its only word turns out unknown, so the chord ends
        // up empty and its relay must go.
        chord.FromString("nosuchkey");
        EXPECT_EQ(base, LiveRelays());
        chord.FromString("a b");
        EXPECT_EQ(base + 1, LiveRelays());
        chord.SetKey(kA);
        EXPECT_EQ(base + 1, LiveRelays());

        ButtonInput target(0);
        target.CopyKeys(chord);
        EXPECT_EQ(base + 2, LiveRelays());
        target.Assign(ButtonInput(0));
        EXPECT_EQ(base + 1, LiveRelays());
        target = chord;
        // Assigning again replaces the target's relay and must not leave the former one behind.
        target = chord;
        EXPECT_EQ(base + 2, LiveRelays());
        // Self-assignment must not clear the keys before they have been copied.
        target = target;
        EXPECT_EQ(base + 2, LiveRelays());
    }
    EXPECT_EQ(base, LiveRelays());
}

TEST_F(ButtonInputTest, ACopyHasItsOwnRelayFlagsAndCallbacks)
{
    const ButtonInput original = Chord("on toggle a", ButtonInput::s_onlyWhileRunning);
    // Taken after the original was made, so its relay is already included.
    const size_t base = LiveRelays();
    ButtonInput copy(original);
    EXPECT_EQ(base + 1, LiveRelays());
    EXPECT_EQ(ButtonInput::s_onlyWhileRunning, copy.GetFlags());
    EXPECT_TRUE(copy.IsOn());
    EXPECT_EQ("on toggle a", copy.ToString());
    const CounterPtr own(new Counter());
    copy.AddCallback(own->Callback());
    // Reading "on" has already called the shared callback, so the count starts afresh before the
    // taps.
    counter->count = 0;
    Tap(kA);
    Tap(kA);
    // Each chord turned off, then on again: the shared callback once from each.
    EXPECT_EQ(2, counter->count);
    EXPECT_EQ(1, own->count);
    ButtonInput assigned(0);
    assigned = original;
    // The copy constructor takes over the flags, while assignment leaves the target with its own.
    EXPECT_EQ(0, assigned.GetFlags());
}

// Chords held by value move when their container grows; each copy's relay must reach it.
TEST_F(ButtonInputTest, ChordsInGrowingContainersFire)
{
    const size_t base = LiveRelays();
    util::HashMap_Closed<ButtonInput, int, ButtonInput::Hasher> table;
    std::vector<ButtonInput> list;
    // Left ctrl, alt and meta.
    const int modifiers[] = {306, 308, 310};
    const int count = 60;
    // Each chord pairs one of 26 letters with a modifier: i = 59 gives the letter at 59 % 26 = 7
    // and the modifier at 59 / 26 = 2. No pair repeats, so the table must hold all 60.
    for (int i = 0; i < count; ++i)
    {
        ButtonInput chord(0);
        chord.AddCallback(counter->Callback());
        chord.AddKey(kA + i % 26);
        chord.AddKey(modifiers[i / 26]);
        table.insert(chord, i);
        list.push_back(chord);
    }
    ASSERT_EQ(uint32_t(count), table.size());
    // One relay for the copy in the table and one for that in the list; those of the loop's local
    // chords must be gone.
    EXPECT_EQ(base + 2 * count, LiveRelays());
    for (int i = 0; i < count; ++i)
    {
        const int modifier = modifiers[i / 26];
        Press(modifier);
        Tap(kA + i % 26);
        Release(modifier);
    }
    // Each of the 60 key pairs fires both of its copies, 120 calls in all.
    EXPECT_EQ(2 * count, counter->count);
    table.clear();
    list.clear();
    EXPECT_EQ(base, LiveRelays());
}

// An entity that dies by its own key: the chord goes inside its callback.
class SelfDestroyer : public util::Pointee
{
public:
    SelfDestroyer() : chord(new ButtonInput(0))
    {
        chord->AddCallback(util::MakeCallback(&SelfDestroyer::Destroy, this));
        // The text must not contain "on", which would call Destroy while FromString is still
        // running on the chord.
        chord->FromString("a");
    }
    void Destroy() { chord.reset(); }

    std::unique_ptr<ButtonInput> chord;
};

TEST_F(ButtonInputTest, AChordMayDieInItsOwnCallback)
{
    const util::SharedPtr<SelfDestroyer> entity(new SelfDestroyer());
    // A second chord on the same key shows that the event still reaches other relays after one
    // chord has been destroyed during it.
    const ButtonInput other = Chord("a");
    Press(kA);
    EXPECT_FALSE(entity->chord);
    EXPECT_EQ(1, counter->count);
}

} // namespace
