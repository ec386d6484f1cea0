/*
 * Checks the three states of check boxes, the picture shown for each, and the link between a box
 * and the boolean attributes it stands for. Changes run both ways: a click changes the state,
 * calls the callbacks and writes the attributes, while an attribute set from outside changes the
 * state and calls the callbacks. Counters and a witness attached to the boxes show how often and
 * in which order this happens. The last test leaves the widgets aside and checks the pixels of the
 * picture files.
 */
#include "gui/components/Checkbox.h"
#include "ButtonFixture.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/Label.h"
#include "gui/components/MultiAttribCheckbox.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using gui::AbstractToggleButton;
using gui::Checkbox;
using gui::CheckboxPtr;
using guitest::Counter;
using guitest::Key;
using guitest::kMouseMiddle;
using math::Vec2;
using BoolAttrib = script::TAttrib<bool>;
using BoolAttribPtr = util::SharedPtr<BoolAttrib>;

// Plain ints, so that the tables can hold them and failures print them. Off prints as 0 and On as
// 1, which is what the strings noted by Witness rely on.
const int kOff = AbstractToggleButton::Off;
const int kOn = AbstractToggleButton::On;
const int kMixed = AbstractToggleButton::Mixed;

// Without a default unless one is given; the value as given either way.
BoolAttribPtr MakeAttrib(bool value, std::optional<bool> defaultValue = std::nullopt)
{
    BoolAttribPtr attrib(defaultValue ? new script::Attrib<bool>("flag", *defaultValue)
                                      : new script::Attrib<bool>("flag"));
    // Set after construction, so a differing default does not show as the value: MakeAttrib(false,
    // true) reads false and has the default true.
    attrib->Set(value);
    return attrib;
}

// Notes the state and the attribute's value at each call.
struct Witness : util::Pointee
{
    // Does not own the button, which must outlive any call of See; this and the attribute have to
    // be filled in before the first call.
    gui::AbstractToggleButton* button = nullptr;
    BoolAttribPtr attrib;
    std::vector<std::string> seen;

    void See()
    {
        // "1 false" means that the box is already on while the attribute still has its old value.
        seen.push_back(std::to_string(button->GetState()) + (attrib->Get() ? " true" : " false"));
    }
};

class CheckboxTest : public guitest::ButtonFixture
{
protected:
    // The picture the check box shows for a state.
    static const char* Picture(int state)
    {
        // A state that is neither on nor off gets the unknown picture, so Mixed needs no case of
        // its own.
        return state == kOn    ? "gui/checkbox-on"
               : state == kOff ? "gui/checkbox-off"
                               : "gui/checkbox-unknown";
    }

    static void ExpectPicture(const Checkbox& box, int state, const std::string& context)
    {
        // Compares the texture objects, not their pixels; this relies on loading a name again
        // giving the same texture.
        EXPECT_EQ(gui::LoadStateTexture(Picture(state)).Get(), box.GetIcon()->GetTexture().Get())
            << context;
    }

    static void MiddleClick(gui::AbstractButton& button)
    {
        PointAt(button, true);
        // The press alone is enough, as the middle button acts in OnKey and needs no release or
        // click event.
        button.OnKey(Key(kMouseMiddle, true));
    }
};

// A click on a mixed box turns it on, and from then on clicks alternate between off and on.
TEST_F(CheckboxTest, ClicksTurnMixedOnThenOffAndThePictureFollows)
{
    const CheckboxPtr box(new Checkbox("x"));
    ASSERT_EQ(2u, box->GetChildren().size());
    EXPECT_EQ(box->GetIcon().Get(), box->GetChildren()[0].Get());
    EXPECT_EQ(box->GetLabel().Get(), box->GetChildren()[1].Get());
    EXPECT_EQ(Vec2(16, 16), box->GetIcon()->GetSize());
    EXPECT_EQ(Vec2(16, 0), box->GetLabel()->GetPosition()) << "the text beside the picture";
    ExpectPicture(*box, kOff, "new");

    const util::SharedPtr<Counter> calls(new Counter);
    box->AddCallback(calls->MakeCallback());
    box->SetState(kMixed);
    ExpectPicture(*box, kMixed, "mixed");
    for (const int expected : {kOn, kOff, kOn})
    {
        box->Click();
        EXPECT_EQ(expected, box->GetState());
        ExpectPicture(*box, expected, "clicked");
    }
    // One call for SetState(kMixed) and one for each of the three clicks: code and clicks call
    // back alike.
    EXPECT_EQ(4, calls->count);
    box->SetState(kOn);
    EXPECT_EQ(4, calls->count) << "an equal state calls nothing";

    const CheckboxPtr empty(new Checkbox(""));
    EXPECT_EQ("", empty->GetLabel()->GetText());
    EXPECT_EQ(Vec2(16, 16), empty->GetIcon()->GetSize());
}

// An event is handled whenever an enabled box has a middle-click state, even if nothing changes:
// "already so" expects handled with no calls.
TEST_F(CheckboxTest, TheMiddleClickSetsItsStateOnEnabledButtonsOnly)
{
    const struct
    {
        const char* name;
        // Empty means that the middle button does nothing, which differs from false, which turns
        // the box off.
        std::optional<bool> middleClickState;
        bool enabled;
        int before;
        int after;
        int calls;
        bool handled;
    } rows[] = {
        {"no middle-click state", std::nullopt, true, kOff, kOff, 0, false},
        {"on", true, true, kOff, kOn, 1, true},
        {"off from mixed", false, true, kMixed, kOff, 1, true},
        {"already so", true, true, kOn, kOn, 0, true},
        {"disabled", true, false, kOff, kOff, 0, false},
    };
    for (const auto& row : rows)
    {
        const CheckboxPtr box(new Checkbox("x"));
        box->SetState(row.before);
        box->m_middleClickState = row.middleClickState;
        box->m_enabled = row.enabled;
        const util::SharedPtr<Counter> calls(new Counter);
        // Added after SetState(row.before), so that the setup is not counted.
        box->AddCallback(calls->MakeCallback());
        PointAt(*box, true);
        const input::KeyEvent event = Key(kMouseMiddle, true);
        box->OnKey(event);
        EXPECT_EQ(row.after, box->GetState()) << row.name;
        EXPECT_EQ(row.calls, calls->count) << row.name;
        EXPECT_EQ(row.handled, event.handled) << row.name;
    }

    const CheckboxPtr away(new Checkbox("x"));
    // With a state set and the button enabled, only the pointer's position can keep the box from
    // changing.
    away->m_middleClickState = true;
    PointAt(*away, false);
    away->OnKey(Key(kMouseMiddle, true));
    EXPECT_EQ(kOff, away->GetState()) << "away from the pointer";
}

TEST_F(CheckboxTest, AnAttribCheckboxCallsBackBeforeItWritesAndFollowsOutsideChanges)
{
    const BoolAttribPtr attrib = MakeAttrib(false, true);
    const util::SharedPtr<gui::AttribCheckbox> box(new gui::AttribCheckbox("x", attrib));
    EXPECT_EQ(kOff, box->GetState());
    // Asks whether a state is set at all, not whether it is false: the attribute's default of true
    // is not taken over as the middle-click state.
    EXPECT_FALSE(box->m_middleClickState);
    const util::SharedPtr<Witness> witness(new Witness);
    witness->button = box.Get();
    witness->attrib = attrib;
    box->AddCallback(util::MakeCallback(&Witness::See, witness.Get()));

    box->Click();
    EXPECT_TRUE(attrib->Get());
    box->Click();
    EXPECT_FALSE(attrib->Get()) << "two clicks restore the attribute";
    // At each click the callback runs with the new state and the old value. The first notes On
    // with the attribute still false, the second Off with it still true.
    EXPECT_EQ((std::vector<std::string>{"1 false", "0 true"}), witness->seen);

    witness->seen.clear();
    // Here the attribute changes first and the box follows, so the callback finds both already
    // equal. Writing back with another round of callbacks would leave a second note.
    attrib->Set(true);
    EXPECT_EQ(kOn, box->GetState());
    EXPECT_EQ(std::vector<std::string>{"1 true"}, witness->seen) << "one call, no write back";

    const util::SharedPtr<gui::AttribCheckbox> on(new gui::AttribCheckbox("x", MakeAttrib(true)));
    EXPECT_EQ(kOn, on->GetState());
}

// The single call in the clicked rows also shows that writing the attributes one by one does not
// send the box through Mixed: with two on, the first write alone would make them disagree. With no
// attributes there is nothing to agree on, so a click turns the box on and then back to mixed,
// which makes two calls.
TEST_F(CheckboxTest, AMultiAttribCheckboxShowsAgreementAndWritesItsStateIntoAll)
{
    enum Action
    {
        CLICK,
        MIDDLE_CLICK,
        MIDDLE_CLICK_DISABLED,
        CLEAR_FIRST
    };
    struct Value
    {
        bool value;
        // Left out, the attribute has no default. The middle click takes the first default it
        // finds: in the row with three attributes the first has none, so the second's true wins
        // over the third's false and is written into all of them.
        std::optional<bool> defaultValue = std::nullopt;
    };
    const struct
    {
        const char* name;
        std::vector<Value> attribs;
        int before;
        Action action;
        int after;
        // In the order of attribs, and of the same length.
        std::vector<bool> values;
        int calls;
    } rows[] = {
        {"none, clicked", {}, kMixed, CLICK, kMixed, {}, 2},
        {"disagreeing, clicked", {{true}, {false}}, kMixed, CLICK, kOn, {true, true}, 1},
        {"all on, clicked", {{true}, {true}}, kOn, CLICK, kOff, {false, false}, 1},
        {"all off, clicked", {{false}, {false}}, kOff, CLICK, kOn, {true, true}, 1},
        {"changed outside", {{true}, {true}}, kOn, CLEAR_FIRST, kMixed, {false, true}, 1},
        {"middle click, first default",
         {{false}, {false, true}, {false, false}},
         kOff,
         MIDDLE_CLICK,
         kOn,
         {true, true, true},
         1},
        {"middle click without defaults",
         {{true}, {true}},
         kOn,
         MIDDLE_CLICK,
         kOn,
         {true, true},
         0},
        {"middle click, disabled", {{false, true}}, kOff, MIDDLE_CLICK_DISABLED, kOff, {false}, 0},
    };
    for (const auto& row : rows)
    {
        gui::MultiAttribCheckbox::AttribList attribs;
        for (const Value& value : row.attribs)
            attribs.push_back(MakeAttrib(value.value, value.defaultValue));
        const util::SharedPtr<gui::MultiAttribCheckbox> box(
            new gui::MultiAttribCheckbox("x", attribs));
        EXPECT_EQ(row.before, box->GetState()) << row.name;
        ExpectPicture(*box, row.before, row.name);
        // Attached after construction, so that taking the first state from the attributes is not
        // counted.
        const util::SharedPtr<Counter> calls(new Counter);
        box->AddCallback(calls->MakeCallback());
        switch (row.action)
        {
        case CLICK:
            box->Click();
            break;
        case MIDDLE_CLICK_DISABLED:
            box->m_enabled = false;
            MiddleClick(*box);
            break;
        case MIDDLE_CLICK:
            MiddleClick(*box);
            break;
        case CLEAR_FIRST:
            // Changes the attribute itself and not the box, so this action needs a row with at
            // least one attribute.
            attribs.front()->Set(false);
            break;
        }
        EXPECT_EQ(row.after, box->GetState()) << row.name;
        ExpectPicture(*box, row.after, row.name);
        std::vector<bool> values;
        for (const BoolAttribPtr& attrib : attribs)
            values.push_back(attrib->Get());
        EXPECT_EQ(row.values, values) << row.name;
        EXPECT_EQ(row.calls, calls->count) << row.name;
    }
}

// Values that agree again after a disagreement bring the check box back.
TEST_F(CheckboxTest, AMultiAttribCheckboxFollowsTheAttributesBackToAgreement)
{
    const gui::MultiAttribCheckbox::AttribList attribs = {MakeAttrib(true), MakeAttrib(false)};
    const util::SharedPtr<gui::MultiAttribCheckbox> box(new gui::MultiAttribCheckbox("x", attribs));
    EXPECT_EQ(kMixed, box->GetState());
    attribs[1]->Set(true);
    EXPECT_EQ(kOn, box->GetState());
    // The values disagree again after this line; only the next one brings them to off together.
    attribs[0]->Set(false);
    attribs[1]->Set(false);
    EXPECT_EQ(kOff, box->GetState());
}

// White throughout, so that only the alpha draws: every picture has its outline on the left
// and nothing beyond it, and its mark inked where it runs and clear beside it.
TEST_F(CheckboxTest, TheStatePicturesAreWhiteShapesOnClear)
{
    struct Point
    {
        int x, y;
        // True where the mark or outline must be nearly opaque, false where the pixel must be
        // fully clear.
        bool inked;
    };
    const struct
    {
        const char* name;
        std::vector<Point> marks;
    } rows[] = {
        {"checkbox-off", {{8, 8, false}}},
        {"checkbox-on", {{7, 9, true}, {11, 5, true}, {5, 5, false}, {8, 11, false}}},
        {"checkbox-unknown", {{8, 8, true}, {5, 8, true}, {8, 5, false}}},
        {"radio-off", {{8, 8, false}}},
        {"radio-on", {{8, 8, true}, {5, 5, false}}},
    };
    const int side = 16;
    for (const auto& row : rows)
    {
        const std::string rgba = renderingtest::DecodeWithConvert(std::string(VEXO_TEXTURE_DIR) +
                                                                  "/gui/" + row.name + ".png");
        // Four bytes for each of 16 x 16 pixels make 1024. The lookup below does not check its
        // range, so a wrong size has to stop the test here.
        ASSERT_EQ(size_t(side * side * 4), rgba.size()) << row.name;
        const auto at = [&](int x, int y, int channel)
        { return int(static_cast<unsigned char>(rgba[size_t((y * side + x) * 4 + channel)])); };
        for (int i = 0; i < side * side * 4; ++i)
        {
            // Every byte but the alphas must be 255. Byte 521, for example, is pixel 130, thus x =
            // 2 and y = 8, and channel 1.
            if (i % 4 != 3)
            {
                ASSERT_EQ(255, at(i / 4 % side, i / 4 / side, i % 4)) << row.name;
            }
        }
        std::vector<Point> points = row.marks;
        // These two hold for every picture: the outline on the left and the clear column outside
        // it.
        points.push_back({2, 8, true});
        points.push_back({0, 8, false});
        for (const Point& point : points)
        {
            const int alpha = at(point.x, point.y, 3);
            // Inked points may fall a little short of opaque, as on a smoothed edge, but clear
            // ones must be exactly 0.
            EXPECT_TRUE(point.inked ? alpha >= 200 : alpha == 0)
                << row.name << " at " << point.x << ", " << point.y << ": " << alpha;
        }
    }
}

} // namespace
