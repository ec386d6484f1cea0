/*
 * Draws sliders into a frame and compares single pixels with colours worked out by hand. A test
 * sets up a slider of 86 by 20, DrawIn clears to black, draws it in a given current colour and
 * reads the frame back, and Mismatch turns a pixel that is off into a text for the failure
 * message. The expected colours are the track's or the knob's, multiplied by the current colour. A
 * value of NaN takes the knob away where it would cover the pixel of interest.
 */
#include "ComponentFixture.h"
#include "DrawFixture.h"
#include "gui/components/Slider.h"
#include "rendering/Image.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

using gui::Slider;
using gui::SliderPtr;
using math::Vec2;
using math::Vec4;

// 86 x 20 at the origin: the track runs from x 5 to 81 and from y 3 to 17.
const int kTrackStart = 5;
// The end is exclusive: the last pixel of the track is 80, and pixel 81 must stay black.
const int kTrackEnd = 81;
// Half way between the ends, (5 + 81) / 2, where the two halves of the blend meet.
const int kMiddle = 43;

int Byte(float channel)
{
    // Rounds to the nearest step, so 0.5 becomes 128 and not 127.
    return int(std::lround(channel * 255));
}

// The pixel's four channels against a colour, each within the tolerance; "" when they match.
std::string Mismatch(const guitest::Frame& frame, int x, int y, const Vec4& expected, int tolerance)
{
    const float want[4] = {expected.x, expected.y, expected.z, expected.w};
    std::string text;
    bool wrong = false;
    for (int channel = 0; channel < 4; ++channel)
    {
        const int got = frame.At(x, y, channel);
        // The loop goes on after a channel that is off, so the message lists all four as
        // got/wanted.
        wrong = wrong || std::abs(got - Byte(want[channel])) > tolerance;
        text += std::to_string(got) + "/" + std::to_string(Byte(want[channel])) + " ";
    }
    return wrong ? "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + text : "";
}

// The GUI's drawing state: texturing on, so that the plain colours must unbind it.
class SliderDrawTest : public guitest::DrawFixture
{
protected:
    void SetUp() override
    {
        DrawFixture::SetUp();
        // The next look is then made after the GUI textures have been copied.
        gui::LookAndFeel::s_instance = nullptr;
        guitest::CopyGUITextures();
        glEnable(GL_TEXTURE_2D);
    }
    void TearDown() override
    {
        glDisable(GL_TEXTURE_2D);
        // The look is dropped while the base fixture is still set up.
        gui::LookAndFeel::s_instance = nullptr;
        DrawFixture::TearDown();
    }

    // Drawn over black in the current colour given; the colour is back afterwards.
    guitest::Frame DrawIn(Slider& slider, const Vec4& color)
    {
        // The black background is what the pixels just outside the track are checked against.
        Clear(0);
        rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
        renderer.SetColor(color);
        slider.Draw();
        // Drawing has to put the current colour back, or whatever is drawn next would be tinted.
        EXPECT_EQ(color, renderer.GetColor());
        return Read();
    }

    static SliderPtr MakeSlider()
    {
        const SliderPtr slider(new Slider(0, 10));
        slider->SetSize(Vec2(86, 20));
        return slider;
    }
};

TEST_F(SliderDrawTest, TheTrackBlendsItsColoursAndTheKnobShowsTheValue)
{
    Set("bgColor", Vec4(0.5f, 1, 0.25f, 1));
    Set("fgColor", Vec4(1, 0.5f, 1, 1));
    const SliderPtr slider = MakeSlider();
    slider->SetValue(2.5);
    // The track's default is "bgColor" with its colour channels at 0.8: 0.5, 1 and 0.25 become
    // 0.4, 0.8 and 0.2.
    const Vec4 track(0.4f, 0.8f, 0.2f, 1);
    EXPECT_EQ(track, slider->m_leftColor);
    slider->m_rightColor = Vec4(0, 0.2f, 1, 0.6f);
    // The same colour as "fgColor", so it enters the knob twice: its green is 0.5 * 0.5 = 0.25.
    const Vec4 c(1, 0.5f, 1, 1);
    const guitest::Frame frame = DrawIn(*slider, c);

    // With no middle colour set, the middle is the mean of the two ends.
    const Vec4 middle = (track + slider->m_rightColor) * 0.5f;
    const struct
    {
        // The knob is centred at 5 + 76 * 2.5 / 10 = 24 and covers x 21 to 26. The rows at 20 and
        // 27 lie right beside it and show the blend at their pixel centres, 15.5 and 22.5 of the
        // 38 units to the middle. Alpha is expected as drawn, not mixed with the black below.
        int x;
        int y;
        Vec4 expected;
    } rows[] = {
        {kTrackStart, 10, math::Multiply(c, track)},
        {kMiddle, 3, math::Multiply(c, middle)},
        {kMiddle, 16, math::Multiply(c, middle)},
        {kTrackEnd - 1, 10, math::Multiply(c, slider->m_rightColor)},
        // The knob at 2.5: x 24, 6 by 14 from x 21 and y 3, fgColor at alpha 0.8.
        {21, 3, Vec4(1, 0.25f, 1, 0.8f)},
        {26, 16, Vec4(1, 0.25f, 1, 0.8f)},
        {kTrackStart - 1, 10, Vec4(0, 0, 0, 1)},
        {kTrackEnd, 10, Vec4(0, 0, 0, 1)},
        {kMiddle, 2, Vec4(0, 0, 0, 1)},
        {kMiddle, 17, Vec4(0, 0, 0, 1)},
        {20, 10, math::Multiply(c, track + (middle - track) * (15.5f / 38))},
        {27, 10, math::Multiply(c, track + (middle - track) * (22.5f / 38))},
    };
    // Across a pixel the blend moves by 1/38 of the difference: about 4 of 255.
    for (const auto& row : rows)
        EXPECT_EQ("", Mismatch(frame, row.x, row.y, row.expected, 4));
}

TEST_F(SliderDrawTest, AMiddleColourAndNoKnobForNaN)
{
    const SliderPtr slider = MakeSlider();
    slider->m_leftColor = Vec4(1, 0, 0, 1);
    slider->m_rightColor = Vec4(1, 0, 0, 1);
    slider->m_middleColor = Vec4(0, 0, 1, 1);
    // A slider from 0 to 10 starts at 5, with its knob over x 43; NaN has no place on the track,
    // so the middle pixel is free.
    slider->SetValue(std::nan(""));
    const guitest::Frame frame = DrawIn(*slider, Vec4(1, 1, 1, 1));
    // Both ends are red, so blue here can come only from the middle colour.
    EXPECT_EQ("", Mismatch(frame, kMiddle, 10, Vec4(0, 0, 1, 1), 4));
    EXPECT_EQ("", Mismatch(frame, kTrackStart, 10, Vec4(1, 0, 0, 1), 8));
}

TEST_F(SliderDrawTest, ATextureTakesThePlaceOfTheColours)
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(2, 1));
    // One green and one blue texel are stretched over the track, so its first and last pixels must
    // show them exactly, hence the tolerance of 0.
    image->GetPixels()(0, 0) = rendering::ImageRGBA32::Pixel(0, 255, 0, 255);
    image->GetPixels()(1, 0) = rendering::ImageRGBA32::Pixel(0, 0, 255, 255);
    const SliderPtr slider = MakeSlider();
    slider->m_texture =
        rendering::TextureManager::FromImage(image, {GL_RGBA, false, {1, 1, 0, 0, 0}});
    slider->SetValue(std::nan(""));
    const guitest::Frame frame = DrawIn(*slider, Vec4(1, 1, 1, 1));
    EXPECT_EQ("", Mismatch(frame, kTrackStart, 10, Vec4(0, 1, 0, 1), 0));
    EXPECT_EQ("", Mismatch(frame, kTrackEnd - 1, 10, Vec4(0, 0, 1, 1), 0));
    EXPECT_EQ("", Mismatch(frame, kTrackEnd, 10, Vec4(0, 0, 0, 1), 0));

    // A texture that failed to load shows the colours.
    slider->m_texture = rendering::TextureManager::GetInstance()->Load(
        "no such image", {GL_RGBA, false, {1, 1, 0, 0, 0}});
    const guitest::Frame fallback = DrawIn(*slider, Vec4(1, 1, 1, 1));
    // The end colours were left at their defaults, which are the same, so the middle shows the
    // left one. The value is still NaN, and no knob covers it.
    EXPECT_EQ("", Mismatch(fallback, kMiddle, 10, slider->m_leftColor, 2));
}

} // namespace
