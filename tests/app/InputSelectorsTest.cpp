#include "UndoControlsFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/widgets/GUIComponents.h"
#include "gui/components/Label.h"
#include "input/ButtonInput.h"
#include "input/DirInput.h"
#include "input/FakeJoysticks.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "script/Objects.h"

#include <GL/glew.h>
#include <SDL_keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace inputselectorstest
{

using math::Vec2;
using util::String;

const int kLeftCtrl = 306;
const int kGenericCtrl = 324;
const int kWheelUp = 332;

// Selectors in the fixture's panel, over boxes and chords the test makes, with the pointer
// over the selector for its clicks.
class InputSelectorsTest : public apptest::UndoControlsTest
{
protected:
    // Behind the selectors; notes the key presses that reach it unhandled.
    class Catcher : public gui::Component
    {
    public:
        Catcher() : gui::Component(gui::LayoutPtr()) {}
        void OnKey(const input::KeyEvent& event) override
        {
            gui::Component::OnKey(event);
            if (!event.handled && event.pressed)
                presses.push_back(event.key);
        }
        std::vector<int> presses;
    };

    static std::vector<app::FiniteGeomEntityPtr> Boxes(size_t count)
    {
        std::vector<app::FiniteGeomEntityPtr> boxes;
        for (size_t i = 0; i < count; ++i)
            boxes.push_back(app::FiniteGeomEntityPtr(new app::BoxEntity(
                util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0))))));
        return boxes;
    }
    template <class T> util::SharedPtr<T> Placed(T* component)
    {
        const util::SharedPtr<T> placed(component);
        m_panel->AddChild(placed);
        placed->SetPosition(Vec2(10, 10));
        return placed;
    }
    // A click of the button with the pointer over the component (or far from it), handed to
    // the panel; whether it was handled.
    bool Click(const gui::Component& component, int key, bool over = true)
    {
        const Vec2 at = over ? MiddleOf(component) : Vec2(350, 350);
        PointAt(at);
        const input::ClickEvent event(at, key, 1);
        m_panel->OnClick(event);
        return event.handled;
    }
    // A key event handed to the panel only, as the GUI tree delivers it.
    bool KeyToPanel(int key, bool pressed)
    {
        const input::KeyEvent event(key, 0, pressed, Vec2(350, 350));
        m_panel->OnKey(event);
        return event.handled;
    }
    static String Shown(const gui::Label& label) { return label.GetText(); }
    static bool Placeholder(const gui::Label& label) { return label.m_inverted; }
};

// ---- The direction selector ----

// The panel holding only a new selector over the boxes.
util::SharedPtr<app::DirSelector> FreshSelector(const gui::ComponentPtr& panel,
                                                const std::vector<app::FiniteGeomEntityPtr>& boxes)
{
    panel->RemoveAllChildren();
    const util::SharedPtr<app::DirSelector> selector(new app::DirSelector(boxes));
    panel->AddChild(selector);
    selector->SetPosition(Vec2(10, 10));
    return selector;
}

// What an event did to a waiting selector over two boxes: with a text, that input chosen for
// both; without, nothing.
void ExpectOutcome(const app::DirSelector& selector,
                   const std::vector<app::FiniteGeomEntityPtr>& boxes, bool handled,
                   const String& shown, const String& waiting)
{
    const bool chosen = !shown.empty();
    EXPECT_EQ(chosen, handled);
    EXPECT_EQ(!chosen, selector.IsCapturing());
    if (!chosen)
    {
        EXPECT_EQ(waiting, selector.GetText());
        EXPECT_FALSE(boxes[0]->m_forceController);
        EXPECT_FALSE(boxes[1]->m_forceController);
        return;
    }
    EXPECT_EQ(shown, selector.GetText());
    EXPECT_FALSE(selector.m_inverted);
    ASSERT_TRUE(boxes[0]->m_forceController);
    EXPECT_EQ(boxes[0]->m_forceController, boxes[1]->m_forceController) << "one object";
    EXPECT_EQ(shown, boxes[0]->m_forceController->ToString());
}

// Any key of a group picks the whole group, shared by every entity; other keys and releases
// leave the selector waiting with the event unhandled.
TEST_F(InputSelectorsTest, AKeyOfAGroupGivesEveryEntityThatGroup)
{
    const struct
    {
        const char* name;
        int key;
        bool pressed;
        // Empty: still waiting.
        String shown;
    } rows[] = {
        {"k", 'k', true, "keys i l k j"},
        {"g", 'g', true, "keys t h g f"},
        {"w", 'w', true, "keys w d s a"},
        {"left", SDLK_LEFT, true, "keys up right down left"},
        {"delete", SDLK_DELETE, true, "keys home page_down end delete"},
        {"[5]", SDLK_KP5, true, "keys [8] [6] [5] [4]"},
        {"escape", SDLK_ESCAPE, true, ""},
        {"x", 'x', true, ""},
        {"k released", 'k', false, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto boxes = Boxes(2);
        const auto selector = FreshSelector(m_panel, boxes);
        ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
        EXPECT_EQ(T("DirSelector_ChooseInput"), Shown(*selector));
        EXPECT_TRUE(Placeholder(*selector));
        ExpectOutcome(*selector, boxes, KeyToPanel(row.key, row.pressed), row.shown,
                      T("DirSelector_ChooseInput"));
        if (!row.shown.empty())
        {
            EXPECT_FALSE(KeyToPanel('w', true)) << "no longer waiting";
            EXPECT_EQ(row.shown, Shown(*selector));
        }
    }
}

// A hat direction takes the whole hat; any axis motion at all takes the axis and its partner,
// whether or not someone handled it; a joystick that is not open leaves it waiting.
TEST_F(InputSelectorsTest, AHatOrAnAxisOfAnOpenJoystickIsChosen)
{
    fixture::FakeJoysticks devices(
        {{"Pad", {1, 0, 0, 1, 1, 0}, 2, 0, 1}, {"Stick", {0, 0}, 0, 0, 2}});
    input::Input::GetInstance()->OpenJoysticks();
    const input::JoystickPtr pad = input::Input::GetInstance()->GetJoystick(0);
    ASSERT_TRUE(pad);
    const auto hat = &input::Key::GetJoystickHatKey;
    const struct
    {
        const char* name;
        // A hat key, else an axis event.
        int hatKey;
        input::JoystickPtr joystick;
        int axis;
        bool handledBefore;
        // Empty: still waiting.
        String shown;
    } rows[] = {
        {"hat 0 of joystick 1 up", hat(1, 0, 1), {}, 0, false, "joy 1 hat 0"},
        {"hat 1 of joystick 1 left", hat(1, 1, 8), {}, 0, false, "joy 1 hat 1"},
        {"hat of a closed joystick", hat(4, 0, 1), {}, 0, false, ""},
        {"axis 3", 0, pad, 3, false, "joy 0 axis 2 3"},
        {"axis 4", 0, pad, 4, false, "joy 0 axis 4 5"},
        {"axis 0, handled", 0, pad, 0, true, "joy 0 axis 0 1"},
        {"axis of a closed joystick", 0, {}, 2, false, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto boxes = Boxes(2);
        const auto selector = FreshSelector(m_panel, boxes);
        ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
        bool handled = false;
        if (row.hatKey)
            handled = KeyToPanel(row.hatKey, true);
        else
        {
            const input::JoyAxisEvent event(row.joystick, row.axis);
            event.SetHandled(row.handledBefore);
            m_panel->OnJoyAxis(event);
            handled = event.handled;
        }
        ExpectOutcome(*selector, boxes, handled, row.shown, T("DirSelector_ChooseInput"));
    }
    // An idle selector lets axes pass.
    const auto boxes = Boxes(2);
    const auto selector = FreshSelector(m_panel, boxes);
    const input::JoyAxisEvent event(pad, 1);
    m_panel->OnJoyAxis(event);
    EXPECT_FALSE(event.handled);
    EXPECT_FALSE(boxes[0]->m_forceController);
}

// The middle button clears every controller, waiting or not, and leaves the click to others;
// a click away from the selector does nothing.
TEST_F(InputSelectorsTest, AMiddleClickClearsEveryController)
{
    for (const bool waiting : {false, true})
    {
        SCOPED_TRACE(waiting ? "waiting" : "idle");
        m_panel->RemoveAllChildren();
        const auto boxes = Boxes(2);
        const input::DirInputPtr keys(new input::KeyDirInput('w', 'd', 's', 'a'));
        boxes[0]->m_forceController = keys;
        boxes[1]->m_forceController = keys;
        const auto selector = Placed(new app::DirSelector(boxes));
        EXPECT_EQ("keys w d s a", Shown(*selector));
        EXPECT_FALSE(Click(*selector, input::Key::MOUSE_MIDDLE, false));
        EXPECT_EQ(keys, boxes[0]->m_forceController) << "a click elsewhere";
        if (waiting)
        {
            ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
        }
        EXPECT_FALSE(Click(*selector, input::Key::MOUSE_MIDDLE));
        EXPECT_FALSE(boxes[0]->m_forceController);
        EXPECT_FALSE(boxes[1]->m_forceController);
        EXPECT_FALSE(selector->IsCapturing());
        EXPECT_EQ(T("DirSelector_NoneSelected"), Shown(*selector));
        EXPECT_TRUE(Placeholder(*selector));
        EXPECT_FALSE(KeyToPanel('w', true)) << "no longer waiting";
    }
}

// The common controller by its text; "?" as soon as one differs.
TEST_F(InputSelectorsTest, TheDirectionSelectorShowsTheCommonController)
{
    const input::DirInputPtr wdsa(new input::KeyDirInput('w', 'd', 's', 'a'));
    const input::DirInputPtr sameKeys(new input::KeyDirInput('w', 'd', 's', 'a'));
    const input::DirInputPtr ijkl(new input::KeyDirInput('i', 'l', 'k', 'j'));
    const String none = T("DirSelector_NoneSelected");
    const struct
    {
        const char* name;
        std::vector<input::DirInputPtr> controllers;
        String shown;
        bool placeholder;
    } rows[] = {
        {"one bound", {wdsa}, "keys w d s a", false},
        {"equal texts, two objects", {wdsa, sameKeys}, "keys w d s a", false},
        {"bound beside none", {wdsa, {}}, "?", true},
        {"none beside bound", {{}, wdsa}, "?", true},
        {"two bindings", {wdsa, ijkl}, "?", true},
        {"none", {{}, {}}, none, true},
        {"no entities", {}, none, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto boxes = Boxes(row.controllers.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->m_forceController = row.controllers[i];
        const util::SharedPtr<app::DirSelector> selector(new app::DirSelector(boxes));
        EXPECT_EQ(row.shown, Shown(*selector));
        EXPECT_EQ(row.placeholder, Placeholder(*selector));
        EXPECT_EQ(T("DirSelector_Tooltip"), TooltipOf(*selector));
    }
}

// ---- The button selector ----

// Chords whose owners the selectors hold; the destroy chords of boxes.
class ButtonSelectorTest : public InputSelectorsTest
{
protected:
    void SetUp() override
    {
        InputSelectorsTest::SetUp();
        m_catcher = util::SharedPtr<Catcher>(new Catcher);
        m_panel->AddChild(m_catcher);
    }
    void TearDown() override
    {
        m_catcher = util::SharedPtr<Catcher>();
        InputSelectorsTest::TearDown();
    }

    // Boxes whose destroy chords hold the keys, a toggle flag each.
    void MakeChords(const std::vector<std::vector<int>>& keys, const std::vector<bool>& toggles)
    {
        m_owners.clear();
        m_chords.clear();
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const app::FiniteGeomEntityPtr box = Boxes(1).front();
            for (int key : keys[i])
                box->m_buttonDestroy.AddKey(key);
            box->m_buttonDestroy.SetToggle(toggles[i]);
            m_owners.push_back(box);
            m_chords.push_back(&box->m_buttonDestroy);
        }
    }
    util::SharedPtr<app::ButtonSelector> MakeSelector()
    {
        return Placed(new app::ButtonSelector(m_chords, m_owners));
    }
    // A keyboard event as it reaches the selector twice: from the input service, ahead of
    // the GUI, then through the panel; whether it was handled.
    static bool Key(const gui::ComponentPtr& panel, int key, bool pressed)
    {
        input::KeyEvent event(key, 0, pressed, Vec2(350, 350));
        input::Input::GetInstance()->FireKeyEvent(event);
        panel->OnKey(event);
        return event.handled;
    }
    bool Key(int key, bool pressed) { return Key(m_panel, key, pressed); }
    // A mouse button's event, handed to the selector as the service would and then to the
    // panel; the service itself would go on to make clicks of it.
    bool Mouse(app::ButtonSelector& selector, int key, bool pressed, const Vec2& at)
    {
        PointAt(at);
        const input::KeyEvent event(key, 0, pressed, at);
        selector.OnKey(event);
        m_panel->OnKey(event);
        return event.handled;
    }
    std::vector<String> KeyTexts() const
    {
        std::vector<String> texts;
        for (const input::ButtonInput* chord : m_chords)
            texts.push_back(chord->KeysToString());
        return texts;
    }
    std::vector<bool> Toggles() const
    {
        std::vector<bool> toggles;
        for (const input::ButtonInput* chord : m_chords)
            toggles.push_back(chord->IsToggle());
        return toggles;
    }

    util::SharedPtr<Catcher> m_catcher;
    app::OwnerList m_owners;
    app::ChordList m_chords;
};

// Left Ctrl held and "a" pressed: whichever goes up first commits "ctrl a" to every chord,
// which keeps its own toggle mode; no key of the demonstration reaches anyone else.
TEST_F(ButtonSelectorTest, KeysHeldTogetherBecomeEveryChord)
{
    const struct
    {
        const char* name;
        int releasedFirst;
        std::vector<bool> toggles;
        String shown;
    } rows[] = {
        {"ctrl up first, plain", kLeftCtrl, {false, false}, "ctrl a"},
        {"a up first, toggling", 'a', {true, true}, "ctrl a"},
        {"a up first, one toggling", 'a', {true, false}, "?"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_catcher->presses.clear();
        MakeChords({{'x'}, {'y', 'z'}}, row.toggles);
        const auto selector = MakeSelector();
        ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
        EXPECT_EQ(T("Button_PressAButton"), Shown(*selector));
        EXPECT_TRUE(Placeholder(*selector));
        EXPECT_TRUE(Key(kLeftCtrl, true));
        EXPECT_TRUE(Key('a', true));
        EXPECT_TRUE(selector->IsCapturing());
        EXPECT_EQ((std::vector<String>{"x", "y z"}), KeyTexts()) << "nothing before a release";
        EXPECT_TRUE(Key(row.releasedFirst, false));
        EXPECT_FALSE(selector->IsCapturing());
        Key(row.releasedFirst == 'a' ? kLeftCtrl : 'a', false);
        EXPECT_EQ((std::vector<String>{"ctrl a", "ctrl a"}), KeyTexts());
        for (const input::ButtonInput* chord : m_chords)
            EXPECT_EQ((std::set<int>{kGenericCtrl, 'a'}), chord->GetKeySet());
        EXPECT_EQ(row.toggles, Toggles());
        EXPECT_EQ(row.shown, Shown(*selector));
        EXPECT_EQ(row.shown == "?", Placeholder(*selector));
        EXPECT_EQ(std::vector<int>(), m_catcher->presses);
        m_panel->RemoveChild(selector);
    }
}

// While waiting, a mouse press is left to others; its release, with nothing collected, ends
// the wait without touching the chords, as Escape does.
TEST_F(ButtonSelectorTest, AClickOrEscapeWithNothingPressedKeepsTheChords)
{
    const struct
    {
        const char* name;
        bool escape;
    } rows[] = {
        {"a click elsewhere", false},
        {"escape", true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        MakeChords({{'q', 'e'}, {'e', 'q'}}, {true, true});
        const auto selector = MakeSelector();
        ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
        const Vec2 away(350, 350);
        if (row.escape)
        {
            EXPECT_TRUE(Key(SDLK_ESCAPE, true));
            EXPECT_FALSE(selector->IsCapturing());
            EXPECT_FALSE(Key(SDLK_ESCAPE, false)) << "the wait is over";
        }
        else
        {
            EXPECT_FALSE(Mouse(*selector, input::Key::MOUSE_LEFT, true, away));
            EXPECT_TRUE(selector->IsCapturing());
            EXPECT_TRUE(Mouse(*selector, input::Key::MOUSE_LEFT, false, away));
            EXPECT_FALSE(selector->IsCapturing());
            EXPECT_FALSE(Click(*selector, input::Key::MOUSE_LEFT, false));
        }
        EXPECT_EQ((std::vector<String>{"q e", "e q"}), KeyTexts());
        EXPECT_EQ((std::vector<bool>{true, true}), Toggles());
        EXPECT_EQ("q e", Shown(*selector));
        EXPECT_FALSE(Placeholder(*selector));
        EXPECT_FALSE(KeyToPanel('r', true)) << "no longer waiting";
        m_panel->RemoveChild(selector);
    }
}

// A key pressed since the wait began is committed by any release, a mouse button's too.
TEST_F(ButtonSelectorTest, AMouseReleaseCommitsTheKeysPressedSoFar)
{
    MakeChords({{'x'}}, {false});
    const auto selector = MakeSelector();
    ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
    EXPECT_TRUE(Key(SDLK_F13, true));
    EXPECT_TRUE(Mouse(*selector, kWheelUp, true, MiddleOf(*selector)));
    EXPECT_FALSE(Mouse(*selector, input::Key::MOUSE_RIGHT, true, MiddleOf(*selector)));
    EXPECT_TRUE(Mouse(*selector, input::Key::MOUSE_RIGHT, false, MiddleOf(*selector)));
    Key(SDLK_F13, false);
    EXPECT_EQ((std::vector<String>{"f13 mouse_wheel_up"}), KeyTexts());
    EXPECT_EQ("f13 mouse_wheel_up", Shown(*selector));
}

// The middle button empties every chord, flags kept; a click away or while waiting does not.
TEST_F(ButtonSelectorTest, AMiddleClickEmptiesEveryChord)
{
    MakeChords({{'a'}, {'a'}}, {true, true});
    const auto selector = MakeSelector();
    EXPECT_FALSE(Click(*selector, input::Key::MOUSE_MIDDLE, false));
    ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
    EXPECT_FALSE(Click(*selector, input::Key::MOUSE_MIDDLE)) << "waiting";
    EXPECT_EQ((std::vector<String>{"a", "a"}), KeyTexts());
    EXPECT_TRUE(Key(SDLK_ESCAPE, true));
    Key(SDLK_ESCAPE, false);

    EXPECT_TRUE(Click(*selector, input::Key::MOUSE_MIDDLE));
    EXPECT_EQ((std::vector<String>{"", ""}), KeyTexts());
    EXPECT_EQ((std::vector<bool>{true, true}), Toggles());
    EXPECT_EQ(T("Button_NoneSelected"), Shown(*selector));
    EXPECT_TRUE(Placeholder(*selector));
    EXPECT_FALSE(selector->IsCapturing());
}

// Agreeing chords show their keys in the first one's order; keys or toggle modes that differ
// show "?"; none or no chords show the placeholder.
TEST_F(ButtonSelectorTest, TheButtonSelectorShowsTheCommonChord)
{
    const String none = T("Button_NoneSelected");
    const struct
    {
        const char* name;
        std::vector<std::vector<int>> keys;
        std::vector<bool> toggles;
        String shown;
        bool placeholder;
        int toggleState;
    } rows[] = {
        {"one", {{'b', 'a'}}, {false}, "b a", false, 0},
        {"same keys in another order", {{'a', 'b'}, {'b', 'a'}}, {true, true}, "a b", false, 1},
        {"a and a, one toggling", {{'a'}, {'a'}}, {false, true}, "?", true, 2},
        {"a and b", {{'a'}, {'b'}}, {false, false}, "?", true, 0},
        {"a beside none", {{'a'}, {}}, {false, false}, "?", true, 0},
        {"none", {{}, {}}, {false, false}, none, true, 0},
        {"no chords", {}, {}, none, true, 2},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        MakeChords(row.keys, row.toggles);
        const util::SharedPtr<app::ButtonSelector> selector(
            new app::ButtonSelector(m_chords, m_owners));
        EXPECT_EQ(row.shown, Shown(*selector));
        EXPECT_EQ(row.placeholder, Placeholder(*selector));
        EXPECT_EQ(T("Button_Tooltip"), TooltipOf(*selector));
        const util::SharedPtr<app::ToggleSelector> toggle(
            new app::ToggleSelector(m_chords, m_owners));
        EXPECT_EQ(row.toggleState, toggle->GetState());
        EXPECT_EQ(T("Button_Toggle"), Shown(*toggle->GetLabel()));
    }
}

// With no chords a demonstration writes into nothing and the placeholder stays.
TEST_F(ButtonSelectorTest, ACaptureWithoutChordsWritesNothing)
{
    MakeChords({}, {});
    const auto selector = MakeSelector();
    ASSERT_TRUE(Click(*selector, input::Key::MOUSE_LEFT));
    EXPECT_TRUE(Key('a', true));
    EXPECT_TRUE(Key('a', false));
    EXPECT_EQ(T("Button_NoneSelected"), Shown(*selector));
    EXPECT_TRUE(Click(*selector, input::Key::MOUSE_MIDDLE));
}

// The selector hears the service ahead of the GUI and for as long as it lives only.
TEST_F(ButtonSelectorTest, TheSelectorListensToTheServiceWhileItLives)
{
    MakeChords({{'x'}}, {false});
    util::SharedPtr<app::ButtonSelector> selector(new app::ButtonSelector(m_chords, m_owners));
    EXPECT_EQ(101, selector->GetPriority());
    const gui::ComponentPtr outside(new gui::Component(gui::LayoutPtr()));
    outside->AddChild(selector);
    outside->SetSize(Vec2(400, 400));
    PointAt(MiddleOf(*selector));
    gui::UpdateHoverTree(*outside, true, MiddleOf(*selector));
    const input::ClickEvent click(MiddleOf(*selector), input::Key::MOUSE_LEFT, 1);
    outside->OnClick(click);
    ASSERT_TRUE(selector->IsCapturing());
    outside->RemoveAllChildren();
    // Out of every tree, the service still brings the keys.
    input::KeyEvent press(SDLK_F13, 0, true, Vec2());
    input::Input::GetInstance()->FireKeyEvent(press);
    input::KeyEvent release(SDLK_F13, 0, false, Vec2());
    input::Input::GetInstance()->FireKeyEvent(release);
    EXPECT_TRUE(press.handled);
    EXPECT_EQ((std::vector<String>{"f13"}), KeyTexts());
    // A new wait, then the selector dies: the service lets it go.
    outside->AddChild(selector);
    PointAt(MiddleOf(*selector));
    gui::UpdateHoverTree(*outside, true, MiddleOf(*selector));
    outside->OnClick(input::ClickEvent(MiddleOf(*selector), input::Key::MOUSE_LEFT, 1));
    ASSERT_TRUE(selector->IsCapturing());
    outside->RemoveAllChildren();
    selector = util::SharedPtr<app::ButtonSelector>();
    input::KeyEvent after(SDLK_F13, 0, true, Vec2());
    input::Input::GetInstance()->FireKeyEvent(after);
    input::KeyEvent afterRelease(SDLK_F13, 0, false, Vec2());
    input::Input::GetInstance()->FireKeyEvent(afterRelease);
    EXPECT_FALSE(after.handled);
    EXPECT_EQ((std::vector<String>{"f13"}), KeyTexts());
}

// ---- The toggle selector ----

// "a" and "a", one toggling: mixed until a click turns both toggling; the button selector
// beside it is not told and keeps "?"; the next click turns both plain.
TEST_F(ButtonSelectorTest, TheToggleSelectorSetsEveryChordsMode)
{
    MakeChords({{'a'}, {'a'}}, {false, true});
    const auto button = MakeSelector();
    const auto toggle = Placed(new app::ToggleSelector(m_chords, m_owners));
    toggle->SetPosition(Vec2(10, 100));
    EXPECT_EQ(2, toggle->GetState());
    EXPECT_EQ("?", Shown(*button));
    ClickOver(*toggle);
    EXPECT_EQ(1, toggle->GetState());
    EXPECT_EQ((std::vector<bool>{true, true}), Toggles());
    EXPECT_EQ("?", Shown(*button)) << "the selectors do not tell each other";
    ClickOver(*toggle);
    EXPECT_EQ(0, toggle->GetState());
    EXPECT_EQ((std::vector<bool>{false, false}), Toggles());
    EXPECT_EQ((std::vector<String>{"a", "a"}), KeyTexts()) << "the keys stay";
    // Not read back: a chord changed elsewhere leaves the box as it was.
    m_chords[0]->SetToggle(true);
    EXPECT_EQ(0, toggle->GetState());
}

// ---- The hinge grid ----

// Three rows of label, keys and toggle mode; each selector writes into both hinges.
TEST_F(ButtonSelectorTest, TheHingeGridEditsTheChordsOfEveryHinge)
{
    const app::HingeEntityPtr first(new app::HingeEntity(0.1f));
    const app::HingeEntityPtr second(new app::HingeEntity(0.1f));
    first->m_buttonForward.SetKey('u');
    second->m_buttonForward.SetKey('u');
    first->m_buttonBrake.SetKey('b');
    app::HingeEntitySet hinges;
    hinges.insert(first);
    hinges.insert(second);
    const auto grid = Placed(new app::HingeControllerSelector(hinges));
    hinges.clear();
    const gui::ComponentList& cells = grid->GetChildren();
    ASSERT_EQ(9u, cells.size());
    const char* labels[] = {"Hinge_ForwardKey", "Hinge_BackKey", "Hinge_BrakeKey"};
    const String shown[] = {"u", T("Button_NoneSelected"), "?"};
    for (size_t row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(labels[row]);
        EXPECT_EQ(T(labels[row]) + ": ", Shown(dynamic_cast<const gui::Label&>(*cells[row * 3])));
        const auto* keys = dynamic_cast<const app::ButtonSelector*>(cells[row * 3 + 1].Get());
        ASSERT_TRUE(keys);
        EXPECT_EQ(shown[row], Shown(*keys));
        EXPECT_TRUE(dynamic_cast<const app::ToggleSelector*>(cells[row * 3 + 2].Get()));
        EXPECT_EQ(cells[row * 3]->GetPosition().y, cells[row * 3 + 2]->GetPosition().y);
        EXPECT_LT(cells[row * 3]->GetPosition().x, cells[row * 3 + 1]->GetPosition().x);
        EXPECT_LT(cells[row * 3 + 1]->GetPosition().x, cells[row * 3 + 2]->GetPosition().x);
        if (row > 0)
        {
            EXPECT_LT(cells[row * 3 - 3]->GetPosition().y, cells[row * 3]->GetPosition().y);
        }
    }

    // The back row's keys and the brake row's toggle, for both hinges.
    auto& back = dynamic_cast<app::ButtonSelector&>(*cells[4]);
    ASSERT_TRUE(Click(back, input::Key::MOUSE_LEFT));
    Key('n', true);
    Key('n', false);
    ClickOver(*cells[8]);
    for (const app::HingeEntityPtr& hinge : {first, second})
    {
        EXPECT_EQ("n", hinge->m_buttonBack.KeysToString());
        EXPECT_TRUE(hinge->m_buttonBrake.IsToggle());
        EXPECT_FALSE(hinge->m_buttonForward.IsToggle());
    }
    EXPECT_EQ("b", first->m_buttonBrake.KeysToString()) << "one row's chords only";
}

// ---- The key panel of the entity menu ----

class KeyPanelTest : public InputSelectorsTest
{
protected:
    void TearDown() override
    {
        Clear();
        InputSelectorsTest::TearDown();
    }
    static void SetLevel(int level)
    {
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    // The destroy and mirror selectors of the open entity menu's key panel.
    std::vector<util::SharedPtr<app::ButtonSelector>> KeySelectors()
    {
        const auto opened = OpenEntityOptions();
        std::vector<util::SharedPtr<app::ButtonSelector>> selectors;
        if (!opened.second)
            return selectors;
        const gui::Component& row = *opened.second->GetChildren().at(0)->GetChildren().back();
        if (row.GetChildren().size() != 2)
            return selectors;
        for (const gui::ComponentPtr& child : row.GetChildren().at(1)->GetChildren())
            if (const auto selector = util::SharedPtrDynamicCast<app::ButtonSelector>(child))
                selectors.push_back(selector);
        return selectors;
    }
    // The pointer over the component, which alone takes the hover: the window may lie
    // outside the small test window's GUI.
    static void PointerOver(gui::Component& component)
    {
        input::Input::GetInstance()->OnMouseMove(
            input::MouseMoveEvent(MiddleOf(component), Vec2()));
        gui::UpdateHoverTree(component, true, component.GetSize() / 2);
    }
};

// Water alone has no chords: at the advanced level its panel shows the placeholder.
TEST_F(KeyPanelTest, TheKeyPanelOfWaterAloneShowsNoneSelected)
{
    SetLevel(3);
    const physics::ParticlePtr drop(new physics::Particle(Vec2(0, 0), Vec2(0, 0)));
    Sim().AddParticle(drop);
    m_scene.m_selection->AddParticle(drop);
    const auto selectors = KeySelectors();
    ASSERT_EQ(2u, selectors.size());
    for (const auto& selector : selectors)
    {
        EXPECT_EQ(T("Button_NoneSelected"), Shown(*selector));
        EXPECT_TRUE(Placeholder(*selector));
    }
    Clear();
    Sim().ClearParticles();
}

// The selection drops an erased box at once, the menu is rebuilt only in the next frame: a
// capture in between writes into the box the selector still holds.
TEST_F(KeyPanelTest, AnErasedBoxOutlivesItsKeyPanel)
{
    SetLevel(3);
    app::EntityPtr box(new app::BoxEntity(
        util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0)))));
    m_scene.AddEntity(box);
    m_scene.m_selection->Add(box);
    const auto selectors = KeySelectors();
    ASSERT_EQ(2u, selectors.size());
    const util::WeakPtr<app::Entity> erased(box.Get());
    m_scene.RemoveEntity(box);
    m_scene.m_selection->Remove(box);
    box = app::EntityPtr();
    ASSERT_NE(nullptr, erased.Get()) << "the panel holds the box";

    const auto& destroy = selectors.front();
    PointerOver(*destroy);
    const input::ClickEvent click(MiddleOf(*destroy), input::Key::MOUSE_LEFT, 1);
    destroy->OnClick(click);
    ASSERT_TRUE(destroy->IsCapturing());
    input::KeyEvent press(SDLK_F13, 0, true, Vec2());
    input::Input::GetInstance()->FireKeyEvent(press);
    input::KeyEvent release(SDLK_F13, 0, false, Vec2());
    input::Input::GetInstance()->FireKeyEvent(release);
    EXPECT_EQ("f13", Shown(*destroy));
    ASSERT_NE(nullptr, erased.Get());
    EXPECT_EQ("f13", erased.Get()->m_buttonDestroy.KeysToString());
}

// ---- Drawing ----

class InputSelectorsDrawTest : public InputSelectorsTest
{
protected:
    void SetUp() override
    {
        InputSelectorsTest::SetUp();
        apptest::BeginGUIDraw(m_window);
    }
    void TearDown() override
    {
        apptest::EndGUIDraw();
        InputSelectorsTest::TearDown();
    }

    // The share of the label's pixels (within the frame) that are lit, drawn on black.
    static double LitShare(gui::Component& label)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
        label.Draw();
        const apptest::Frame frame = apptest::Frame::Read();
        const int width = std::min(int(label.GetSize().x), apptest::kFrameWidth);
        const int height = std::min(int(label.GetSize().y), apptest::kFrameHeight);
        int lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                lit += frame.Red(x, apptest::kFrameHeight - 1 - y) > 128;
        return double(lit) / (width * height);
    }
};

// A placeholder is a box of the text colour with the text cut out of it; a binding is the
// text alone on what is behind it.
TEST_F(InputSelectorsDrawTest, APlaceholderIsDrawnInvertedAndABindingPlainly)
{
    const auto boxes = Boxes(1);
    input::ButtonInput chord(0);
    const auto button = Placed(new app::ButtonSelector({&chord}, {}));
    const auto direction = Placed(new app::DirSelector(boxes));
    direction->SetPosition(Vec2(10, 100));
    ASSERT_GT(button->GetSize().x, 8);
    EXPECT_GT(LitShare(*button), 0.6) << Shown(*button);
    EXPECT_GT(LitShare(*direction), 0.6) << Shown(*direction);

    chord.SetKey('w');
    button->UpdateText();
    boxes[0]->m_forceController = input::DirInputPtr(new input::KeyDirInput('w', 'd', 's', 'a'));
    direction->UpdateText();
    const double plain[] = {LitShare(*button), LitShare(*direction)};
    for (double share : plain)
    {
        EXPECT_GT(share, 0.02) << "the text is drawn";
        EXPECT_LT(share, 0.4);
    }
}

} // namespace inputselectorstest
