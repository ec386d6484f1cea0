/*
 * Checks that a slider and the text field above it stay in step in both directions. Setting or
 * dragging the slider rewrites the field through the number formatter, and a number typed into the
 * field goes back to the slider on Return. The formatter is tested through the field and also
 * directly, against printf. Display scale stands between the two: the field shows the value times
 * the scale, and typed numbers are divided by it.
 */
#include "gui/components/LabeledSlider.h"
#include "TextBoxFixture.h"
#include "gui/components/Label.h"
#include "gui/components/TextField.h"

#include <gtest/gtest.h>

#include <SDL_keysym.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace
{

using gui::LabeledSlider;
using gui::Slider;
using gui::SliderPtr;
using math::Vec2;
using util::String;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class LabeledSliderTest : public guitest::TextBoxFixture
{
protected:
    // The slider is not given a value here; over [0, 10] it starts at 5, which several tests rely
    // on.
    static util::SharedPtr<LabeledSlider> Make(double min, double max)
    {
        return util::SharedPtr<LabeledSlider>(
            new LabeledSlider("Size", SliderPtr(new Slider(min, max)), "m"));
    }

    static String Shown(const LabeledSlider& slider) { return slider.GetValueField()->GetText(); }

    // Types into the value field and confirms with Return or leaves with Escape.
    static void Type(LabeledSlider& slider, const String& text, int key = SDLK_RETURN)
    {
        gui::TextField& field = *slider.GetValueField();
        // Editing has to be on first, as in real use, so that the tests can check that either key
        // ends it.
        field.SetEditing(true);
        field.m_text->SetString(text);
        // The two keys enter at different points: Return goes to the field's m_keys, the other key
        // to the field itself.
        if (key == SDLK_RETURN)
            field.m_keys->OnKey(guitest::Press(key));
        else
            field.OnKey(guitest::Press(key));
    }
};

TEST_F(LabeledSliderTest, ShowsTheValueWithDecimalsAfterTheRangeAndItsSize)
{
    struct Row
    {
        double min;
        double max;
        double value;
        const char* expected;
    };
    // The range sets the base number of decimals: two for a size of 10, none for 1000, four for
    // 0.1. A small value gets more, so 0.003 in [0, 10] shows as 0.0030 and not as 0.00. An
    // infinite range adds none of its own, so 2.5 keeps one and 1234 has none. The -25 and the
    // infinities also show that SetValue() does not clamp to the range.
    const Row rows[] = {
        {0, 10, 5, "5.00"},       {0, 10, 0.05, "0.05"},     {0, 10, 0.003, "0.0030"},
        {0, 10, 0, "0.00"},       {0, 1000, 500, "500"},     {0, 1000, 0.5, "0.5"},
        {0, 0.1, 0.05, "0.0500"}, {0, 10, kInf, "+inf"},     {0, 10, -kInf, "-inf"},
        {0, 10, kNaN, "NaN"},     {0, kInf, 2.5, "2.5"},     {-kInf, kInf, 1234, "1234"},
        {0, 10, -25, "-25.00"},   {0, 10, 1e-5, "0.000010"},
    };
    for (const Row& row : rows)
    {
        const util::SharedPtr<LabeledSlider> slider = Make(row.min, row.max);
        slider->SetValue(row.value);
        EXPECT_EQ(row.expected, Shown(*slider))
            << "[" << row.min << ", " << row.max << "]: " << row.value;
    }
}

TEST_F(LabeledSliderTest, FormatsAsPrintfDoes)
{
    // The fixed seed repeats the same draws on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(48);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 500; ++i)
    {
        // The small addend keeps the upper end above zero, so the range is never empty.
        const double high = std::fabs(mantissa(random)) * std::pow(10.0, exponent(random)) + 1e-30;
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const double scale = std::fabs(mantissa(random));
        const String text = gui::FormatSliderValue(value, 0, high, scale);
        // The number of decimals is taken from the text itself: "12.50" has its point at 2 and a
        // length of 5, so 5 - 2 - 1 = 2. This test therefore checks digits and rounding, not how
        // many decimals are chosen; the table above does that.
        const size_t point = text.find('.');
        const int decimals = point == String::npos ? 0 : int(text.size() - point - 1);
        char expected[512];
        std::snprintf(expected, sizeof expected, "%.*f", decimals, value * scale);
        EXPECT_EQ(String(expected), text) << value << " in [0, " << high << "] times " << scale;
    }
    EXPECT_EQ("0", gui::FormatSliderValue(5, 0, 10, 0)) << "a zero range adds no decimals";
}

TEST_F(LabeledSliderTest, HoldsTheNameTheValueAndTheUnitAboveTheSlider)
{
    const util::SharedPtr<LabeledSlider> slider = Make(0, 10);
    // Stops the test here if the tree is different, since the indexing below would run past the
    // end.
    ASSERT_EQ(2u, slider->GetChildren().size());
    EXPECT_EQ(slider->GetSlider(), slider->GetChildren()[1]);
    const gui::ComponentList& row = slider->GetChildren()[0]->GetChildren();
    ASSERT_EQ(3u, row.size());
    EXPECT_EQ("Size: ", dynamic_cast<gui::Label&>(*row[0]).GetText());
    EXPECT_EQ(slider->GetValueField(), row[1]);
    EXPECT_EQ("m", dynamic_cast<gui::Label&>(*row[2]).GetText());
    EXPECT_EQ(5, slider->GetValue());
    EXPECT_EQ(10, slider->GetRange().second);
    EXPECT_FALSE(slider->GetValueField()->IsEditing());
    const auto* tooltip =
        dynamic_cast<const gui::TextBox*>(slider->GetValueField()->GetTooltip().Get());
    ASSERT_TRUE(tooltip);
    EXPECT_EQ("LabeledSlider_Tooltip", tooltip->GetText()) << "the key until a language is in";
    EXPECT_EQ(guitest::Text(Vec2(64, 16)), guitest::Text(slider->GetValueField()->GetSize()))
        << "the size of \"5.00\"";
}

TEST_F(LabeledSliderTest, TypedNumbersSetTheSliderOnReturnOnly)
{
    const util::SharedPtr<LabeledSlider> slider = Make(0, 10);
    // Writing the member does not refresh the field, hence the explicit UpdateText(). The value 5
    // then shows as 5 * 2 = 10.00, and a typed 4 is stored as 4 / 2 = 2.
    slider->m_displayScale = 2;
    slider->UpdateText();
    EXPECT_EQ("10.00", Shown(*slider));
    Type(*slider, "4");
    EXPECT_EQ(2, slider->GetValue());
    EXPECT_EQ("4.00", Shown(*slider));
    EXPECT_FALSE(slider->GetValueField()->IsEditing());

    slider->m_displayScale = 1;
    Type(*slider, "inf");
    EXPECT_EQ(kInf, slider->GetValue()) << "unclamped";
    EXPECT_EQ("+inf", Shown(*slider));

    slider->SetValue(3);
    // A number followed by other characters, no number at all and an empty text are all refused as
    // a whole: "12abc" does not count as 12.
    for (const char* text : {"12abc", "abc", ""})
    {
        Type(*slider, text);
        EXPECT_EQ(3, slider->GetValue()) << text;
        EXPECT_EQ("3.00", Shown(*slider)) << text << " is put back";
        EXPECT_FALSE(slider->GetValueField()->IsEditing()) << text;
    }

    // Escape leaves the slider at 3 and does not restore the text either, unlike a refused entry.
    Type(*slider, "7", SDLK_ESCAPE);
    EXPECT_EQ(3, slider->GetValue());
    EXPECT_FALSE(slider->GetValueField()->IsEditing());
    EXPECT_EQ("7", Shown(*slider)) << "kept until the value next changes";
    slider->SetValue(4);
    EXPECT_EQ("4.00", Shown(*slider));
}

TEST_F(LabeledSliderTest, TheFieldFollowsADrag)
{
    const SliderPtr inner(new Slider(0, 10));
    const util::SharedPtr<LabeledSlider> slider(new LabeledSlider("Size", inner, ""));
    inner->SetBorder(gui::BorderPtr());
    inner->SetSize(Vec2(110, 16));
    // Where the slider's local origin lies in GUI coordinates: its transform only translates.
    const Vec2 origin = -math::TransformPoint(inner->GetTransform(), Vec2(0, 0));
    // The expected values fit (x - 5) / 10 for a slider 110 wide without a border: 25 gives 2, 35
    // gives 3 and 85 gives 8. The start of the drag already moves the slider from 5 to 2.
    const Vec2 start = origin + Vec2(25, 8);
    MoveMouse(start);
    inner->OnDragStart(input::DragEvent(start, Vec2(0, 0), start, guitest::kMouseLeft));
    EXPECT_EQ("2.00", Shown(*slider));
    for (const math::real x : {35.0f, 85.0f})
    {
        const Vec2 at = origin + Vec2(x, 8);
        // The movement passed is (10, 0) both times, though the second step goes from 35 to 85.
        // The value still reaches 8.00, so it follows the position and not the sum of movements.
        inner->OnDrag(input::DragEvent(start, Vec2(10, 0), at, guitest::kMouseLeft));
        EXPECT_EQ(x == 35 ? "3.00" : "8.00", Shown(*slider)) << x;
    }
}

} // namespace
