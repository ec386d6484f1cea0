/*
 * Tests how a slider turns clicks and drags into values and tells its listeners, first alone and
 * then bound to one or several attributes. Make gives a hovered slider with a track of 100 units,
 * and Click and Drag move the mouse and call the handlers directly, so the expected values follow
 * from x. Recorder notes the begin, change and end callbacks in one line of text, which checks
 * their order and number together. In the attribute tests values flow both ways, from the slider
 * into the attributes and back through the attributes' callbacks, and the tests see to it that
 * this neither repeats a write nor announces a passing state.
 */
#include "gui/components/Slider.h"
#include "ComponentFixture.h"
#include "gui/components/AttribSlider.h"
#include "gui/components/MultiAttribSlider.h"
#include "gui/components/TextBox.h"
#include "support/FailureText.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace
{

using gui::Slider;
using gui::SliderPtr;
using math::Vec2;
using testsupport::FailureText;

// The key codes that the click and drag events carry for the mouse buttons.
const int kMouseLeft = 329;
const int kMouseMiddle = 330;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using FloatAttrib = script::Attrib<float>;
using FloatAttribPtr = util::SharedPtr<script::TAttrib<float>>;

// The value given to the constructor is also the attribute's default, which a later Set leaves
// alone.
FloatAttribPtr MakeAttrib(float value)
{
    return FloatAttribPtr(new FloatAttrib("size", value));
}

// Built from the name alone and set afterwards, the attribute has a value but no default.
FloatAttribPtr MakeAttribWithoutDefault(float value)
{
    const FloatAttribPtr attrib(new FloatAttrib("size"));
    attrib->Set(value);
    return attrib;
}

// Writes down the callbacks of a slider as they come: "begin", "change 5", "end".
struct Recorder : util::Pointee
{
    // Listens from construction on, so a test makes its recorder after the setup whose changes it
    // doesn't want to see.
    explicit Recorder(Slider& slider_) : slider(slider_)
    {
        slider.m_beginCallbacks.Add(util::MakeCallback(&Recorder::Begin, this));
        slider.m_changeCallbacks.Add(util::MakeCallback(&Recorder::Change, this));
        slider.m_endCallbacks.Add(util::MakeCallback(&Recorder::End, this));
    }

    void Begin() { Write("begin"); }
    void Change()
    {
        // The stream writes six significant digits, so the float 5.1, which is not exact as a
        // double, appears as "5.1"; NaN appears as "nan".
        std::ostringstream value;
        value << slider.GetValue();
        Write("change " + value.str());
    }
    void End() { Write("end"); }
    void Write(const std::string& entry) { log += (log.empty() ? "" : ", ") + entry; }

    // A reference, so the slider has to outlive every use of the recorder.
    Slider& slider;
    std::string log;
};

class SliderTest : public guitest::ComponentFixture
{
protected:
    // Width 110 at the origin: the track runs from x 5 to 105, 100 units long.
    template <class T = Slider, class... Args> static util::SharedPtr<T> Make(Args... args)
    {
        util::SharedPtr<T> slider(new T(args...));
        slider->SetSize(Vec2(110, 16));
        // A slider that isn't hovered ignores clicks, so the gestures below would do nothing.
        slider->SetHovered(true);
        return slider;
    }

    // Returns whether the slider took the click. The mouse is moved as well, so the pointer and
    // the event agree on the place.
    static bool Click(Slider& slider, const Vec2& at, int key = kMouseLeft, int count = 1)
    {
        MoveMouse(at);
        const input::ClickEvent event(at, key, count);
        slider.OnClick(event);
        return event.handled;
    }

    static void Drag(Slider& slider, const Vec2& from, const Vec2& to)
    {
        // The start of a drag reads the pointer's present position and not the event's, so the
        // mouse has to be moved first.
        MoveMouse(from);
        slider.OnDragStart(input::DragEvent(from, Vec2(0, 0), from, kMouseLeft));
        MoveMouse(to);
        slider.OnDrag(input::DragEvent(from, to - from, to, kMouseLeft));
        slider.OnDragEnd(input::DragEvent(from, Vec2(0, 0), to, kMouseLeft));
    }
};

TEST_F(SliderTest, StartsInTheMiddleAtItsSizeAndRefusesAnEmptyRange)
{
    const SliderPtr slider(new Slider(0, 10));
    // The middle of the range, (0 + 10) / 2.
    EXPECT_EQ(5, slider->GetValue());
    EXPECT_EQ(guitest::Text(Vec2(196, 16)), guitest::Text(slider->GetSize()));
    // An equal, a smaller and a NaN maximum all fail the same condition, as a comparison with NaN
    // is false.
    for (const double max : {5.0, 4.0, kNaN})
        EXPECT_NE(FailureText<BadCoderException>([&] { Slider(5, max); }).find("\"min < max\""),
                  std::string::npos)
            << max;
}

TEST_F(SliderTest, LogarithmicNeedsAMinimumAboveZero)
{
    const SliderPtr slider = Make(0.0, 10.0);
    EXPECT_NE(
        FailureText<BadCoderException>([&] { slider->SetLogarithmic(true); }).find("\"m_min > 0\""),
        std::string::npos);
    // The condition is checked before the flag is stored, so a caught failure leaves a working
    // linear slider.
    EXPECT_FALSE(slider->IsLogarithmic()) << "the flag stays off behind the failure";
    // Switching it off has no such condition and must pass even with a minimum of 0.
    slider->SetLogarithmic(false);
}

TEST_F(SliderTest, ClicksSnapToTheSimplestNumberWithinHalfAPixel)
{
    struct Row
    {
        double min;
        double max;
        bool logarithmic;
        float scale;
        math::real x;
        double expected;
    };
    // At x 56 the plain value is 51 / 100 * 10 = 5.1, and half a pixel is worth 0.05. Scale 4
    // shrinks half a pixel to 0.0125: x 56.6 gives 5.16, and 5.15 is the simpler number within
    // reach. On the logarithmic range the middle is 1, as far from 0.01 as from 100 by ratio. At x
    // 2 and 108 the clicks hit the slider but miss the track, and the ends 0 and 10 are taken.
    const Row rows[] = {
        {0, 10, false, 1, 55, 5},         {0, 10, false, 1, 56, 5.1f},
        {0, 10, false, 1, 5, 0},          {0, 10, false, 1, 108, 10},
        {0, 10, false, 1, 2, 0},          {0, 10, false, 4, 56.6f, 5.15f},
        {0.01, 100, true, 1, 55, 1},      {0.01, 100, true, 1, 105, 100},
        {-10, 10, false, 1, 56.5f, 0.3f}, {0, 1000, false, 1, 55, 500},
    };
    for (const Row& row : rows)
    {
        Set("scale", row.scale);
        const SliderPtr slider = Make(row.min, row.max);
        slider->SetLogarithmic(row.logarithmic);
        EXPECT_TRUE(Click(*slider, Vec2(row.x, 8)));
        // The expected fractions are written as floats because the snapped value has float
        // precision; the double 5.1 would not be equal.
        EXPECT_EQ(row.expected, slider->GetValue())
            << "[" << row.min << ", " << row.max << "] at x " << row.x << ", scale " << row.scale;
    }
}

TEST_F(SliderTest, ValuesAndPositionsMapBothWays)
{
    const SliderPtr linear = Make(0.0, 10.0);
    const SliderPtr logarithmic = Make(0.01, 100.0);
    logarithmic->SetLogarithmic(true);
    logarithmic->SetValue(1);
    // From 0.01 to 100 are four decades and 1 lies two above the start, so it stands at 5 + 100 *
    // 2 / 4 = 55.
    EXPECT_FLOAT_EQ(55, logarithmic->ValueToPosition()) << "1 in the middle";
    EXPECT_NEAR(1, logarithmic->PositionToValue(55), 1e-12);
    linear->SetValue(25);
    // The position is limited to the track even when the value lies outside the range.
    EXPECT_EQ(105, linear->ValueToPosition()) << "beyond the range, at the end";
    linear->SetValue(kNaN);
    // NaN passes through as NaN and isn't pulled to an end, so the drawing can tell that there is
    // no place for the knob.
    EXPECT_TRUE(std::isnan(linear->ValueToPosition()));
}

TEST_F(SliderTest, AnInfiniteEndValueIsTakenPastTheEndWithTheKnobAtTheEnd)
{
    const SliderPtr slider = Make(0.0, 10.0);
    // The end values replace the plain limits 0 and 10 once the pointer is dragged beyond the
    // track, and they may lie outside the range.
    slider->m_highEndValue = kInf;
    slider->m_lowEndValue = -1.0;
    // The drag starts on the slider but ends past it in both directions; once under way it no
    // longer depends on the pointer being over the slider.
    Drag(*slider, Vec2(50, 8), Vec2(300, 40));
    EXPECT_EQ(kInf, slider->GetValue());
    EXPECT_EQ(105, slider->ValueToPosition());
    Drag(*slider, Vec2(50, 8), Vec2(-300, 40));
    EXPECT_EQ(-1, slider->GetValue()) << "unclamped";
    // The value -1 lies below the range, so the knob stays at the start of the track.
    EXPECT_EQ(5, slider->ValueToPosition());
}

TEST_F(SliderTest, DragsAndClicksAreEachBracketedByBeginAndEnd)
{
    const SliderPtr slider = Make(0.0, 10.0);
    const util::SharedPtr<Recorder> recorder(new Recorder(*slider));
    // The start at x 55 means 5, which the slider already holds, so the one change is the 9 of x
    // 95.
    Drag(*slider, Vec2(55, 8), Vec2(95, 8));
    EXPECT_EQ("begin, change 9, end", recorder->log)
        << "the start point's value is the current one";
    recorder->log.clear();
    // The drag's start takes the pointer where it is now, not where the button went down.
    MoveMouse(Vec2(25, 8));
    const input::DragEvent start(Vec2(55, 8), Vec2(0, 0), Vec2(55, 8), kMouseLeft);
    slider->OnDragStart(start);
    EXPECT_TRUE(start.handled);
    EXPECT_TRUE(slider->IsDragging());
    // The mouse stays at x 25 while the event says 65: the 6 in the log comes from the event, and
    // the 2 before it from the pointer at the start.
    slider->OnDrag(input::DragEvent(Vec2(55, 8), Vec2(10, 0), Vec2(65, 8), kMouseLeft));
    slider->OnDragEnd(input::DragEvent(Vec2(55, 8), Vec2(0, 0), Vec2(65, 8), kMouseLeft));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ("begin, change 2, change 6, end", recorder->log);

    recorder->log.clear();
    // A click is a whole gesture of its own, with begin and end around the change to 3.
    EXPECT_TRUE(Click(*slider, Vec2(35, 8)));
    EXPECT_EQ("begin, change 3, end", recorder->log);
}

TEST_F(SliderTest, IgnoresWhatIsNotItsGesture)
{
    const SliderPtr slider = Make(0.0, 10.0);
    const util::SharedPtr<Recorder> recorder(new Recorder(*slider));
    // A refused event has to stay unhandled, so that it remains free for others.
    EXPECT_FALSE(Click(*slider, Vec2(35, 8), kMouseLeft, 2)) << "a double click";
    EXPECT_FALSE(Click(*slider, Vec2(35, 8), 331)) << "the right button";
    EXPECT_FALSE(Click(*slider, Vec2(35, 30))) << "below the slider";
    slider->SetHovered(false);
    EXPECT_FALSE(Click(*slider, Vec2(35, 8))) << "not hovered";
    // The slider is still not hovered here, and the point lies below its height of 16, so no drag
    // may begin.
    const input::DragEvent outside(Vec2(35, 30), Vec2(0, 0), Vec2(35, 30), kMouseLeft);
    slider->OnDragStart(outside);
    EXPECT_FALSE(outside.handled);
    // The drag's present point lies on the slider, but the start was refused, so the move must be
    // left alone as well.
    const input::DragEvent drag(Vec2(35, 30), Vec2(5, 0), Vec2(40, 8), kMouseLeft);
    slider->OnDrag(drag);
    EXPECT_FALSE(drag.handled) << "no drag of its own under way";
    // A refused gesture must not even send "begin", as no "end" would follow it.
    EXPECT_EQ("", recorder->log);
}

TEST_F(SliderTest, AMiddleClickRestoresTheDefault)
{
    const SliderPtr slider = Make(0.0, 10.0);
    const util::SharedPtr<Recorder> recorder(new Recorder(*slider));
    EXPECT_FALSE(Click(*slider, Vec2(35, 8), kMouseMiddle)) << "no default";
    // Sets the default only; the value is 5 already because the slider starts in the middle.
    slider->SetDefaultValue(5);
    EXPECT_FALSE(Click(*slider, Vec2(35, 8), kMouseMiddle)) << "at the default";
    EXPECT_EQ("", recorder->log);
    // Moves the value away from the default without a gesture; the "change nan" this logs is
    // cleared next.
    slider->SetValue(kNaN);
    recorder->log.clear();
    EXPECT_TRUE(Click(*slider, Vec2(35, 8), kMouseMiddle)) << "NaN differs from the default";
    EXPECT_EQ("begin, change 5, end", recorder->log);
}

TEST_F(SliderTest, OnlyADifferentValueIsAnnounced)
{
    const SliderPtr slider = Make(0.0, 10.0);
    const util::SharedPtr<Recorder> recorder(new Recorder(*slider));
    slider->SetValue(5);
    // The sum is exactly 5, the present value, so nothing is announced.
    slider->SetValue(-0.0 + 5);
    EXPECT_EQ("", recorder->log);
    slider->SetValue(kNaN);
    // NaN never equals NaN, so setting it again counts as a different value and is announced a
    // second time.
    slider->SetValue(kNaN);
    EXPECT_EQ("change nan, change nan", recorder->log);
    slider->StoreValue(7);
    EXPECT_EQ("change nan, change nan", recorder->log) << "storing announces nothing";
}

TEST_F(SliderTest, ATrackShorterThanOneUnitCountsAsOneUnit)
{
    // The borders take 5 units at either end, so these widths leave -2, 0, 0.5 and -10 units of
    // track. Without the lower limit of one unit, a click at x 5 on the width of 10 would divide 0
    // by 0.
    for (const math::real width : {8.0f, 10.0f, 10.5f, 0.0f})
    {
        const SliderPtr slider = Make(0.0, 10.0);
        slider->SetSize(Vec2(width, 16));
        Click(*slider, Vec2(width / 2, 8));
        EXPECT_FALSE(std::isnan(slider->GetValue())) << width;
        EXPECT_FALSE(std::isnan(slider->ValueToPosition())) << width;
        EXPECT_FALSE(std::isnan(slider->PositionToValue(5.5f))) << width;
    }
}

// ---- bound to attributes ----

TEST_F(SliderTest, AnAttribSliderWritesOnlyAnotherValueAndFollowsTheAttribute)
{
    const FloatAttribPtr attrib = MakeAttrib(3);
    const util::SharedPtr<guitest::Counter> writes(new guitest::Counter);
    attrib->AddCallback(writes->MakeCallback());
    const util::SharedPtr<gui::AttribSlider> slider = Make<gui::AttribSlider>(0.0, 10.0, attrib);
    EXPECT_EQ(3, slider->GetValue());
    const util::SharedPtr<Recorder> recorder(new Recorder(*slider));

    // Changes the slider's own value and leaves the attribute at 3, so the two differ before the
    // next call.
    slider->StoreValue(7);
    slider->SetValue(3);
    // For the slider going from 7 to 3 is a change and is announced; the attribute holds 3 all
    // along and is not written.
    EXPECT_EQ("change 3", recorder->log);
    EXPECT_EQ(0, writes->count) << "the attribute's own value is not written";

    recorder->log.clear();
    EXPECT_TRUE(Click(*slider, Vec2(56, 8)));
    EXPECT_EQ(5.1f, attrib->Get());
    // The value is brought to float before it is compared and written. Otherwise the attribute
    // would hand back a slightly different number, and its callback would announce a second
    // change.
    EXPECT_EQ("begin, change 5.1, end", recorder->log) << "one change: the value is a float";
    EXPECT_EQ(1, writes->count);

    attrib->Set(8);
    EXPECT_EQ(8, slider->GetValue()) << "a change made elsewhere";

    // Comparing values can't end the round trip here, since NaN differs from itself: the
    // attribute's callback must not lead to another write.
    slider->SetValue(kNaN);
    EXPECT_TRUE(std::isnan(attrib->Get())) << "written once, not again from its own callback";
    // The click, the Set(8) from outside and the NaN make 3 writes.
    EXPECT_EQ(3, writes->count);
}

TEST_F(SliderTest, AnAttributesDefaultIsTheMiddleClicks)
{
    const FloatAttribPtr without = MakeAttribWithoutDefault(2);
    EXPECT_FALSE(Make<gui::AttribSlider>(0.0, 10.0, without)->GetDefaultValue());
    const FloatAttribPtr attrib = MakeAttrib(4);
    attrib->Set(6);
    const util::SharedPtr<gui::AttribSlider> slider = Make<gui::AttribSlider>(0.0, 10.0, attrib);
    // The place of a middle click doesn't matter: x 35 would mean 3, but the default 4 is taken.
    EXPECT_TRUE(Click(*slider, Vec2(35, 8), kMouseMiddle));
    EXPECT_EQ(4, attrib->Get());
}

// Knows one key, so a slider that asks for another finds no text and gets no tooltip.
bool HasSliderTooltip(const util::String& key)
{
    return key == "Slider_Tooltip";
}

util::String TranslateTooltip(const util::String& key)
{
    // The key is part of the text, so the test sees which one the slider asked for.
    return "Middle click: " + key;
}

util::String TooltipText(const Slider& slider)
{
    // Gives null both for no tooltip and for one that is no text box; either reads as "(none)".
    const auto* box = dynamic_cast<const gui::TextBox*>(slider.GetTooltip().Get());
    return box ? box->GetText() : "(none)";
}

TEST_F(SliderTest, ADefaultBringsTheTooltipOfTheLanguage)
{
    const FloatAttribPtr attrib = MakeAttrib(4);
    // Has to come before the language is installed, since it checks a slider made without one.
    EXPECT_EQ("(none)", TooltipText(*Make<gui::AttribSlider>(0.0, 10.0, attrib)))
        << "no language text";
    gui::SetTranslation(&HasSliderTooltip, &TranslateTooltip);
    EXPECT_EQ("Middle click: Slider_Tooltip",
              TooltipText(*Make<gui::AttribSlider>(0.0, 10.0, attrib)));
    EXPECT_EQ("(none)",
              TooltipText(*Make<gui::AttribSlider>(0.0, 10.0, MakeAttribWithoutDefault(2))))
        << "no default";
    const SliderPtr plain = Make(0.0, 10.0);
    EXPECT_EQ("(none)", TooltipText(*plain));
    // The tooltip comes with the default, also when that is set long after construction.
    plain->SetDefaultValue(1);
    EXPECT_EQ("Middle click: Slider_Tooltip", TooltipText(*plain));
}

TEST_F(SliderTest, AMultiSliderShowsTheCommonValueOrNaN)
{
    const FloatAttribPtr a = MakeAttrib(2), b = MakeAttrib(2);
    const util::SharedPtr<gui::MultiAttribSlider> slider =
        Make<gui::MultiAttribSlider>(0.0, 10.0, gui::MultiAttribSlider::AttribList{a, b});
    EXPECT_EQ(2, slider->GetValue());
    b->Set(3);
    // The slider follows a change of either attribute by itself; NaN stands for "no common value",
    // not for a value of an attribute.
    EXPECT_TRUE(std::isnan(slider->GetValue())) << "they disagree";
    a->Set(3);
    EXPECT_EQ(3, slider->GetValue()) << "they agree again";
    // The values come in the order of the list, so index 1 is b.
    const util::VectorPOD<double> values = slider->GetValues();
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(3, values[1]);

    const util::SharedPtr<gui::MultiAttribSlider> empty =
        Make<gui::MultiAttribSlider>(0.0, 10.0, gui::MultiAttribSlider::AttribList{});
    // With no attributes there is no common value either, and a click is still taken although
    // there is nothing to write.
    EXPECT_TRUE(std::isnan(empty->GetValue()));
    EXPECT_TRUE(Click(*empty, Vec2(56, 8)));
}

TEST_F(SliderTest, AMultiSliderWritesAllAndAnnouncesOnlyTheFinalValue)
{
    gui::MultiAttribSlider::AttribList attribs;
    for (float value : {1.0f, 2.0f, 3.0f})
        attribs.push_back(MakeAttrib(value));
    const util::SharedPtr<gui::MultiAttribSlider> slider =
        Make<gui::MultiAttribSlider>(0.0, 10.0, attribs);
    // The attributes start at 1, 2 and 3, so while they are written one by one they disagree until
    // the last one is done.
    EXPECT_TRUE(std::isnan(slider->GetValue()));
    const util::SharedPtr<Recorder> recorder(new Recorder(*slider));
    EXPECT_TRUE(Click(*slider, Vec2(56, 8)));
    for (const FloatAttribPtr& attrib : attribs)
        EXPECT_EQ(5.1f, attrib->Get());
    // Those states in between would read as NaN and must not be announced; the listeners get 5.1
    // once.
    EXPECT_EQ("begin, change 5.1, end", recorder->log);
    slider->SetValue(kNaN);
    // As NaN only says that the attributes differ, writing it would destroy their values.
    EXPECT_EQ(5.1f, attribs[0]->Get()) << "NaN writes nothing";
}

// One attribute's listener keeps it at most 8 and so moves the slider during the slider's own
// write: every attribute ends at 8, the callbacks never see NaN, and the outer write looks at
// the attributes once.
TEST_F(SliderTest, AMultiSliderMovedAgainDuringItsWriteEndsAtTheLastMove)
{
    // Counts how often the attributes are read together. The counter is mutable because GetValues
    // is const.
    struct Counting : gui::MultiAttribSlider
    {
        using MultiAttribSlider::MultiAttribSlider;
        util::VectorPOD<double> GetValues() const override
        {
            ++looks;
            return MultiAttribSlider::GetValues();
        }
        mutable int looks = 0;
    };
    // Calls back into the slider from inside an attribute's callback, while the slider's own write
    // is still going on. The nested write stores 8, which is not above 8, so the nesting ends
    // there.
    struct Clamp : util::Pointee
    {
        Slider* slider = nullptr;
        FloatAttribPtr attrib;
        void Check()
        {
            if (attrib->Get() > 8)
                slider->SetValue(8);
        }
    };
    // The listener sits on the first, the middle or the last attribute, so the nested write comes
    // at a different stage of the outer one. In each case the outer write must not put 9 over an 8
    // already stored.
    for (size_t listening = 0; listening < 3; ++listening)
    {
        gui::MultiAttribSlider::AttribList attribs;
        for (int i = 0; i < 3; ++i)
            attribs.push_back(MakeAttrib(2));
        const util::SharedPtr<Counting> slider = Make<Counting>(0.0, 10.0, attribs);
        const util::SharedPtr<Clamp> clamp(new Clamp);
        clamp->slider = slider.Get();
        clamp->attrib = attribs[listening];
        attribs[listening]->AddCallback(util::MakeCallback(&Clamp::Check, clamp.Get()));
        const util::SharedPtr<Recorder> recorder(new Recorder(*slider));
        // Leaves out the reads made while the slider was set up.
        slider->looks = 0;
        slider->SetValue(9);
        EXPECT_EQ(8, slider->GetValue()) << listening;
        for (const FloatAttribPtr& attrib : attribs)
            EXPECT_EQ(8, attrib->Get()) << listening;
        // The 9 is announced before the listener moves the slider, then the 8, and nothing is
        // added when the outer write ends.
        EXPECT_EQ("change 9, change 8", recorder->log) << listening;
        EXPECT_EQ(1, slider->looks) << listening << ": one refresh";
    }
}

TEST_F(SliderTest, AMultiSliderTakesTheLastDefault)
{
    const FloatAttribPtr first = MakeAttrib(1), last = MakeAttrib(7);
    const FloatAttribPtr without = MakeAttribWithoutDefault(4);
    // With a common value of 4 that is none of the defaults, the 7 below can't come from the
    // current value.
    first->Set(4);
    last->Set(4);
    const util::SharedPtr<gui::MultiAttribSlider> slider = Make<gui::MultiAttribSlider>(
        0.0, 10.0, gui::MultiAttribSlider::AttribList{first, last, without});
    ASSERT_TRUE(slider->GetDefaultValue());
    // The list ends with an attribute that has no default; it is passed over and doesn't erase the
    // 7 found before it.
    EXPECT_EQ(7, *slider->GetDefaultValue());
}

} // namespace
