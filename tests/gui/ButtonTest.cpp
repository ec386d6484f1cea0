/*
 * Checks how buttons and icons behave without looking at pixels: which events click, press or are
 * handled, what a click calls, how long a button lives and where an icon gets its size. Events are
 * passed straight to OnKey and OnClick, while the pointer is placed beforehand through the
 * fixture, so both together decide the outcome. Small helper components stand in for a child that
 * takes events and a parent that is asked to come forward. The larger tests are tables whose rows
 * build everything afresh, so no row depends on another.
 */
#include "gui/components/Button.h"
#include "ButtonFixture.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/Checkbox.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "gui/components/RadioButton.h"
#include "rendering/Image.h"
#include "rendering/TextureManager.h"
#include "script/TypedAttributes.h"
#include "support/FailureText.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <set>
#include <sstream>
#include <string>

namespace
{

using gui::Button;
using gui::ButtonPtr;
using gui::Component;
using gui::ComponentPtr;
using gui::Icon;
using gui::IconPtr;
using guitest::Counter;
using guitest::Key;
using guitest::kMouseLeft;
using guitest::kMouseMiddle;
using guitest::kMouseRight;
using math::Vec2;

const int kHotKey = 'a';

// Marks every key event and click it gets handled while told to.
class Taker : public Component
{
public:
    // The size gives the button around it an area for PointAt to hit, one unit in from the
    // content's corner.
    Taker() : Component(gui::LayoutPtr()) { SetSize(Vec2(20, 10)); }

    void OnKey(const input::KeyEvent& event) override
    {
        // The event is const here, yet the mark reaches the test, which reads handled from the
        // same object after the call.
        if (take)
            event.SetHandled(true);
    }
    void OnClick(const input::ClickEvent& event) override
    {
        if (take)
            event.SetHandled(true);
    }

    // False unless a row says "childTakes", so that by default the event passes on to the button
    // unmarked.
    bool take = false;
};

// Counts the requests of its children to come to the front.
class Front : public Component
{
public:
    Front() : Component(gui::LayoutPtr()) {}
    // The base is not called, so the request ends here and is only counted.
    void BringToFront() override { ++asked; }

    int asked = 0;
};

class ButtonTest : public guitest::ButtonFixture
{
};

// The words of a row's flag string; a word the table does not know fails the row.
std::set<std::string> Flags(const char* flags, const std::set<std::string>& known, const char* row)
{
    // The order and repetition of words do not matter: "over disabled" gives {"disabled", "over"},
    // and "" gives an empty set. Without the check against known, a misspelt flag would read as
    // absent and the row could pass without testing what it says.
    std::set<std::string> words;
    std::istringstream in(flags);
    for (std::string word; in >> word;)
    {
        // EXPECT does not stop the function, so the rest of the words are still read and checked.
        EXPECT_TRUE(known.count(word)) << row << ": no flag \"" << word << "\"";
        words.insert(word);
    }
    return words;
}

// Each row names the whole outcome: a flag missing from its last column is checked to be false,
// not ignored. The plain "left press" row, for example, expects the pressed look and also no click
// and no handled mark.
TEST_F(ButtonTest, KeysAndClicksClickPressAndHandleAsTheTableSays)
{
    enum Kind
    {
        KEY,
        CLICK
    };
    // The event and the button as the row finds them: "released" (else pressed), "alt",
    // "ctrl", "shift", "over" the button, "disabled", "childTakes" the event, "clickOnPress",
    // "pressFirst" (a left press over the button comes first).
    const std::set<std::string> setting = {"released",   "alt",          "ctrl",
                                           "shift",      "over",         "disabled",
                                           "childTakes", "clickOnPress", "pressFirst"};
    // What comes of it: "clicked", "handled", "pressedLook".
    const std::set<std::string> outcome = {"clicked", "handled", "pressedLook"};
    const struct
    {
        const char* name;
        Kind kind;
        // For CLICK rows this is the mouse button, for KEY rows a keyboard key or a mouse button,
        // since presses of both arrive through OnKey.
        int key;
        const char* given;
        const char* then;
    } rows[] = {
        {"hot key", KEY, kHotKey, "", "clicked handled"},
        {"hot key with alt", KEY, kHotKey, "alt", ""},
        {"hot key with ctrl", KEY, kHotKey, "ctrl", ""},
        {"hot key with shift", KEY, kHotKey, "shift", ""},
        {"hot key released", KEY, kHotKey, "released", ""},
        {"other key", KEY, 'b', "over", ""},
        {"hot key, disabled", KEY, kHotKey, "disabled", ""},
        {"hot key, taken by a child", KEY, kHotKey, "childTakes", "handled"},
        {"left click", CLICK, kMouseLeft, "over", "clicked handled"},
        {"left click away", CLICK, kMouseLeft, "", ""},
        {"right click", CLICK, kMouseRight, "over", ""},
        {"middle click", CLICK, kMouseMiddle, "over", ""},
        {"left click, disabled", CLICK, kMouseLeft, "over disabled", ""},
        {"left click, taken by a child", CLICK, kMouseLeft, "over childTakes", "handled"},
        {"left click, click-on-press", CLICK, kMouseLeft, "over clickOnPress", ""},
        {"left press", KEY, kMouseLeft, "over", "pressedLook"},
        {"left press away", KEY, kMouseLeft, "", ""},
        {"left press, disabled", KEY, kMouseLeft, "over disabled", ""},
        {"left press, taken by a child", KEY, kMouseLeft, "over childTakes", "handled"},
        {"left press, click-on-press", KEY, kMouseLeft, "over clickOnPress",
         "clicked handled pressedLook"},
        {"left press, click-on-press, disabled", KEY, kMouseLeft, "over clickOnPress disabled", ""},
        {"left release away", KEY, kMouseLeft, "released pressFirst", ""},
        {"right release", KEY, kMouseRight, "released pressFirst", "pressedLook"},
    };
    for (const auto& row : rows)
    {
        const std::set<std::string> given = Flags(row.given, setting, row.name);
        const std::set<std::string> then = Flags(row.then, outcome, row.name);
        const util::SharedPtr<Taker> child(new Taker);
        const ButtonPtr button(new Button(child, util::CallbackPtr()));
        const util::SharedPtr<Counter> clicks(new Counter);
        button->AddCallback(clicks->MakeCallback());
        button->m_hotKeys.insert(kHotKey);
        button->m_clickOnPress = given.count("clickOnPress") > 0;
        // The earlier press must reach the button while it is enabled and its child takes nothing,
        // so it comes before those settings. In "left release away" the look it leaves is then
        // cleared by the release; in "right release" it stays.
        if (given.count("pressFirst"))
        {
            PointAt(*button, true);
            button->OnKey(Key(kMouseLeft, true));
        }
        button->m_enabled = !given.count("disabled");
        child->take = given.count("childTakes") > 0;
        // The button counts as hovered in either case; "over" only decides whether the pointer is
        // really inside. The hot key row clicks with the pointer far away.
        PointAt(*button, given.count("over") > 0);

        bool handled = false;
        if (row.kind == KEY)
        {
            input::KeyEvent event = Key(row.key, !given.count("released"));
            event.alt = given.count("alt") > 0;
            event.ctrl = given.count("ctrl") > 0;
            event.shift = given.count("shift") > 0;
            button->OnKey(event);
            handled = event.handled;
        }
        else
        {
            // The same position is sent with and without "over", yet only the first clicks, so the
            // outcome hangs on the pointer placed above and not on the event's position.
            const input::ClickEvent event(math::Vec2(0, 0), row.key, 1);
            button->OnClick(event);
            handled = event.handled;
        }
        // The exact count also catches a click that calls back twice.
        EXPECT_EQ(then.count("clicked") ? 1 : 0, clicks->count) << row.name;
        EXPECT_EQ(then.count("handled") > 0, handled) << row.name;
        EXPECT_EQ(then.count("pressedLook") > 0, button->IsPressed()) << row.name;
    }
}

// A null callback is accepted by the constructor: such a button still clicks, and the click asks
// its parent to come to the front.
TEST_F(ButtonTest, ATextButtonWithoutCallbackOnlyComesToTheFront)
{
    const util::SharedPtr<Front> parent(new Front);
    const ButtonPtr button(new Button(util::String("ok"), util::CallbackPtr()));
    parent->AddChild(button);
    ASSERT_TRUE(button->GetLabel());
    EXPECT_EQ("ok", button->GetLabel()->GetText());
    EXPECT_EQ(math::Vec4(1, 1, 1, 1), button->GetLabel()->GetTextStyle().color);
    ASSERT_EQ(1u, button->GetChildren().size());
    EXPECT_EQ(button->GetLabel().Get(), button->GetChildren()[0].Get());
    EXPECT_EQ(button->GetLabel()->GetOuterSize(), button->GetSize()) << "fits its label";
    EXPECT_EQ(Look().GetButtonBorder().Get(), button->GetBorder().Get());
    // Adding the button is no request by itself, so the one counted below comes from Click alone.
    EXPECT_EQ(0, parent->asked);

    button->Click();
    EXPECT_EQ(1, parent->asked);

    // A button built around a given component makes no label of its own.
    const ButtonPtr around(new Button(guitest::MakeComponent(Vec2(5, 5)), util::CallbackPtr()));
    EXPECT_FALSE(around->GetLabel());
}

TEST_F(ButtonTest, ANullCallbackFailsTheAssertion)
{
    const ButtonPtr button(new Button(util::String("ok"), util::CallbackPtr()));
    const std::string text = testsupport::FailureText<BadCoderException>(
        [&] { button->AddCallback(util::CallbackPtr()); });
    // Searched for with its quotes, as a bare letter would match almost any message.
    EXPECT_NE(std::string::npos, text.find("\"c\"")) << text;
}

// A callback that drops the last reference to its button, as a menu entry closes its menu; a
// toggle button's change of state calls the same callbacks, and a radio button's group calls
// its own before the button's. What runs after the drop still finds the button.
TEST_F(ButtonTest, AButtonLivesThroughACallbackThatDropsIt)
{
    struct Dropper : util::Pointee
    {
        // Held only here once the row is set up, so that Drop releases the last reference while
        // Click is still running.
        gui::AbstractButtonPtr button;
        void Drop() { button = gui::AbstractButtonPtr(); }
    };
    enum Kind
    {
        BUTTON,
        CHECKBOX,
        RADIO,
        RADIO_BY_GROUP,
        ATTRIB_CHECKBOX
    };
    const struct
    {
        const char* name;
        Kind kind;
    } rows[] = {
        {"a button", BUTTON},
        {"a check box", CHECKBOX},
        {"a radio button", RADIO},
        {"a radio button its group's callback drops", RADIO_BY_GROUP},
        {"an attribute check box", ATTRIB_CHECKBOX},
    };
    for (const auto& row : rows)
    {
        const util::SharedPtr<Dropper> dropper(new Dropper);
        const util::CallbackPtr drop = util::MakeCallback(&Dropper::Drop, dropper.Get());
        const gui::RadioGroupPtr group(new gui::RadioGroup());
        // Selected first, so that the click moves the selection.
        const gui::AbstractButtonPtr first(new gui::RadioButton("first", group));
        const util::SharedPtr<script::TAttrib<bool>> attrib(new script::Attrib<bool>("flag"));
        // Starts false, so that true after the click can only be the check box's write.
        attrib->Set(false);
        switch (row.kind)
        {
        case BUTTON:
            dropper->button = ButtonPtr(new Button(util::String("x"), util::CallbackPtr()));
            break;
        case CHECKBOX:
            dropper->button = gui::AbstractButtonPtr(new gui::Checkbox("x"));
            break;
        case RADIO:
        case RADIO_BY_GROUP:
            dropper->button = gui::AbstractButtonPtr(new gui::RadioButton("x", group));
            break;
        case ATTRIB_CHECKBOX:
            dropper->button = gui::AbstractButtonPtr(new gui::AttribCheckbox("x", attrib));
            break;
        }
        // Watches without owning, which lets the row tell a button that is gone from one that
        // something still holds.
        const util::WeakPtr<gui::AbstractButton> watch(dropper->button.Get());
        const util::SharedPtr<Counter> later(new Counter);
        // The callback that drops goes in ahead of the counting one: in the group's list, which
        // runs before the button's, or first in the button's own. The counter therefore runs when
        // the last reference is already gone.
        if (row.kind == RADIO_BY_GROUP)
            group->m_selectionCallbacks.Add(drop);
        else
            dropper->button->AddCallback(drop);
        dropper->button->AddCallback(later->MakeCallback());
        // Click is reached through the very pointer that Drop empties, so the button has to keep
        // itself alive until the call returns.
        dropper->button->Click();
        EXPECT_FALSE(dropper->button) << row.name;
        EXPECT_FALSE(watch.Get()) << row.name << ": gone once the click is over";
        EXPECT_EQ(1, later->count) << row.name;
        if (row.kind == ATTRIB_CHECKBOX)
        {
            EXPECT_TRUE(attrib->Get()) << row.name << ": written after the callbacks";
        }
        if (row.kind == RADIO || row.kind == RADIO_BY_GROUP)
        {
            // The click moved the selection to the new button; once that is destroyed, the group
            // falls back to the remaining one.
            EXPECT_EQ(first.Get(), group->GetSelected()) << row.name;
        }
    }
}

// An icon counts as unsized while its size is (0, 0); only then does a new texture set it.
TEST_F(ButtonTest, IconsTakeTheTexturesSizeOnlyWhileUnsized)
{
    const IconPtr named(new Icon(util::String("gui/checkbox-on")));
    EXPECT_EQ(Vec2(16, 16), named->GetSize());
    EXPECT_FALSE(named->GetBorder());

    const rendering::Texture::ImageType type = {GL_RGBA, false, {1, 1, 1, 1, 1}};
    // Neither square nor 16 wide, so that swapped sides or a size left from the other picture
    // would show.
    const rendering::TextureProxy wide = rendering::TextureManager::FromImage(
        rendering::ImageRGBA32Ptr(new rendering::ImageRGBA32(8, 4, "")), type);
    const IconPtr fromHandle(new Icon(wide));
    EXPECT_EQ(Vec2(8, 4), fromHandle->GetSize());

    named->SetTexture(wide);
    EXPECT_EQ(Vec2(16, 16), named->GetSize()) << "a set size stays";
    EXPECT_EQ(wide.Get(), named->GetTexture().Get());
    // Back to unsized, but the icon already holds this handle, so setting it again returns without
    // taking 8 x 4. The different texture after it does set the size.
    named->SetSize(Vec2(0, 0));
    named->SetTexture(wide);
    EXPECT_EQ(Vec2(0, 0), named->GetSize()) << "the same handle changes nothing";
    named->SetTexture(gui::LoadStateTexture("gui/radio-on"));
    EXPECT_EQ(Vec2(16, 16), named->GetSize());

    const IconPtr missing(new Icon(util::String("gui/no-such-picture")));
    EXPECT_EQ(Vec2(64, 64), missing->GetSize()) << "the default texture's";
    EXPECT_TRUE(m_log.Contains("Failed to find image \"gui/no-such-picture\""))
        << testing::PrintToString(m_log.Texts());

    // An empty handle is allowed and leaves the icon without a size.
    const IconPtr none(new Icon(Icon::TextureHandle()));
    EXPECT_EQ(Vec2(0, 0), none->GetSize());
}

} // namespace
