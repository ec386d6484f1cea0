/*
 * Edits colours through four sliders in HSL or HSV, while the colours themselves stay RGBA in the
 * subclass. A moved slider sends the four values to the virtual SetColor, where the attribute
 * version merges them into its stored colour; UpdateSliders goes the other way, from
 * GetDefaultColor and GetColor to the sliders. NaN stands in both directions for a component
 * without a common value. The sliders keep their own state, so code that changes the targets
 * directly has to call UpdateSliders before the change shows. The two random actions take a
 * snapshot around their writes; the slider path takes none.
 */
#include "app/widgets/ColorChooser.h"

#include "app/base/Language.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "gui/Layout.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "gui/components/Slider.h"
#include "rendering/Texture.h"
#include "script/TypedAttributes.h"
#include "util/Callback.h"
#include "util/Color.h"
#include "util/Mentor.h"

#include <GL/gl.h>

#include <cmath>

namespace app
{

namespace
{

const math::real kSliderWidth = 256;
const math::real kSliderHeight = 16;
const math::real kButtonSpacing = 4;
const uint32_t kHueImageWidth = 256;
const uint32_t kHueImageHeight = 16;

util::String Translate(const util::String& key)
{
    return Language::GetInstance()->Translate(key);
}

// Asked at every conversion, so that a change of "useHSL" holds at once.
bool IsHSLUsed()
{
    return GetSettings().IsHSLUsed();
}

math::Vec3 FromSliderSpace(const math::Vec3& hsx)
{
    return IsHSLUsed() ? util::HSL2RGB(hsx) : util::HSV2RGB(hsx);
}

math::Vec4 Opaque(const math::Vec3& rgb, float alpha = 1)
{
    return math::Vec4(rgb.x, rgb.y, rgb.z, alpha);
}

gui::SliderPtr MakeColorSlider(double max)
{
    const gui::SliderPtr slider(new gui::Slider(0, max));
    slider->SetSize(math::Vec2(kSliderWidth, kSliderHeight));
    return slider;
}

gui::ComponentPtr MakeColumn()
{
    return gui::ComponentPtr(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
}

// Rounds to the nearest step: 0.5 gives floor(128.0) = 128 and 1 gives floor(255.5) = 255. The
// channel has to lie in 0 to 1, as other results may not fit the byte.
unsigned char ToByte(float channel)
{
    return static_cast<unsigned char>(std::floor(channel * 255 + 0.5f));
}

} // namespace

ColorChooser::ColorChooser(bool several)
    : gui::Component(gui::LayoutPtr()), m_hueSlider(MakeColorSlider(359)),
      m_saturationSlider(MakeColorSlider(1)), m_lightnessSlider(MakeColorSlider(1)),
      m_alphaSlider(MakeColorSlider(1))
{
    SetLayout(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0)));
    // These defaults stand until UpdateSliders meets a default component that is not NaN.
    m_saturationSlider->SetDefaultValue(1);
    m_lightnessSlider->SetDefaultValue(0.5);
    m_alphaSlider->SetDefaultValue(1);

    const gui::ComponentPtr row(new gui::Component(gui::LayoutPtr(new gui::ListLayout(0, 0))));
    const gui::ComponentPtr labels = MakeColumn();
    const gui::ComponentPtr sliders = MakeColumn();
    // The order must match the slider list below, because labels and sliders sit in separate
    // columns and pair up by position alone.
    const char* const keys[] = {"Hue", "Saturation", IsHSLUsed() ? "Lightness" : "Value", "Alpha"};
    for (const char* key : keys)
        labels->AddChild(
            gui::ComponentPtr(new gui::Label(Translate(key) + ": ", math::Vec4(1, 1, 1, 1))));
    for (const gui::SliderPtr& slider :
         {m_hueSlider, m_saturationSlider, m_lightnessSlider, m_alphaSlider})
    {
        slider->m_changeCallbacks.Add(util::MakeCallback(&ColorChooser::OnSliderChanged, this));
        sliders->AddChild(slider);
    }
    row->AddChild(labels);
    row->AddChild(sliders);
    AddChild(row);

    const gui::ComponentPtr buttons(
        new gui::Component(gui::LayoutPtr(new gui::BorderLayout(0, kButtonSpacing))));
    buttons->AddChild(gui::ComponentPtr(new gui::Button(
        Translate("RandomColor"), util::MakeCallback(&ColorChooser::SetRandomColor, this))));
    if (several)
        buttons->AddChild(gui::ComponentPtr(
            new gui::Button(Translate("RandomColorsEach"),
                            util::MakeCallback(&ColorChooser::SetRandomColors, this))));
    AddChild(buttons);

    m_hueSlider->m_texture.Reset(new util::Mentor<rendering::Texture>(&MakeHueTexture));
    // Reads nothing but the sliders. UpdateSliders cannot be called here, since it needs GetColor
    // and GetDefaultColor, which are still pure virtual while the base is being constructed.
    UpdateSliderColors();
}

ColorChooser::~ColorChooser() = default;

// The result is good only in the model it was made in: pure red is (0, 1, 0.5) in HSL but (0, 1,
// 1) in HSV.
math::Vec4 ColorChooser::ToSliderSpace(const math::Vec4& rgba)
{
    const math::Vec3 rgb(rgba.x, rgba.y, rgba.z);
    return Opaque(IsHSLUsed() ? util::RGB2HSL(rgb) : util::RGB2HSV(rgb), rgba.w);
}

math::Vec4 ColorChooser::ToRGBA(const math::Vec4& sliderColor)
{
    return Opaque(FromSliderSpace(math::Vec3(sliderColor.x, sliderColor.y, sliderColor.z)),
                  sliderColor.w);
}

// Lays the given components over the colour in slider space and converts back if needed. In HSL,
// red with alpha 0.5 is (0, 1, 0.5, 0.5); a given (120, NaN, NaN, NaN) makes it (120, 1, 0.5,
// 0.5), which is green with the same alpha.
math::Vec4 ColorChooser::Merged(const math::Vec4& rgba, const math::Vec4& given)
{
    math::Vec4 merged = ToSliderSpace(rgba);
    bool rgbChanges = false;
    for (int i = 0; i < 4; ++i)
    {
        const float component = given.*kComponents[i];
        if (std::isnan(component))
            continue;
        if (i < 3 && !(component == merged.*kComponents[i]))
            rgbChanges = true;
        merged.*kComponents[i] = component;
    }
    // Given (NaN, NaN, NaN, 0.3), the old RGB is returned untouched with alpha 0.3, so repeated
    // alpha changes cannot make the colour drift.
    if (!rgbChanges)
        return math::Vec4(rgba.x, rgba.y, rgba.z, merged.w);
    return ToRGBA(merged);
}

math::Vec4 ColorChooser::GetSliderValues() const
{
    return math::Vec4(float(m_hueSlider->GetValue()), float(m_saturationSlider->GetValue()),
                      float(m_lightnessSlider->GetValue()), float(m_alphaSlider->GetValue()));
}

void ColorChooser::UpdateSliders()
{
    const gui::SliderPtr sliders[] = {m_hueSlider, m_saturationSlider, m_lightnessSlider,
                                      m_alphaSlider};
    const math::Vec4 defaults = GetDefaultColor();
    for (int i = 0; i < 4; ++i)
        if (!std::isnan(defaults.*kComponents[i]))
            sliders[i]->SetDefaultValue(defaults.*kComponents[i]);
    const math::Vec4 color = GetColor();
    for (int i = 0; i < 4; ++i)
        sliders[i]->StoreValue(color.*kComponents[i]);
    UpdateSliderColors();
}

// The sliders are not read back from the targets afterwards. On a grey the hue has no effect on
// the RGB, so reading back could not recover the hue just chosen.
void ColorChooser::OnSliderChanged()
{
    SetColor(GetSliderValues());
    UpdateSliderColors();
}

// A track shows what moving its slider would give while the others stay put, so its colours depend
// on the other sliders' values and not on its own. The hue track is a fixed texture and is not
// touched.
void ColorChooser::UpdateSliderColors()
{
    const math::Vec4 values = GetSliderValues();
    const float h = values.x;
    const float s = values.y;
    const float l = values.z;
    if (!std::isnan(h) && !std::isnan(l))
    {
        m_saturationSlider->m_leftColor = Opaque(FromSliderSpace(math::Vec3(h, 0, l)));
        m_saturationSlider->m_middleColor = Opaque(FromSliderSpace(math::Vec3(h, 0.5f, l)));
        m_saturationSlider->m_rightColor = Opaque(FromSliderSpace(math::Vec3(h, 1, l)));
    }
    if (!std::isnan(h) && !std::isnan(s))
    {
        m_lightnessSlider->m_leftColor = Opaque(FromSliderSpace(math::Vec3(h, s, 0)));
        // The middle colour is needed because the track need not run straight between its ends:
        // for hue 0 and saturation 1, HSL goes from black through pure red to white, and two ends
        // alone would miss the red.
        m_lightnessSlider->m_middleColor = Opaque(FromSliderSpace(math::Vec3(h, s, 0.5f)));
        m_lightnessSlider->m_rightColor = Opaque(FromSliderSpace(math::Vec3(h, s, 1)));
    }
    if (!std::isnan(h) && !std::isnan(s) && !std::isnan(l))
    {
        const math::Vec3 rgb = FromSliderSpace(math::Vec3(h, s, l));
        m_alphaSlider->m_leftColor = Opaque(rgb, 0);
        m_alphaSlider->m_middleColor.reset();
        m_alphaSlider->m_rightColor = Opaque(rgb, 1);
    }
}

// The alpha slider stays as it is, so that mixed alphas stay each target's own.
void ColorChooser::SetRandomColor()
{
    // Taken before the first write, so that the undo step leads back to the old colours.
    const SnapshotPtr before(new Snapshot);
    const math::Vec4 color = ToSliderSpace(GetShell().GetNewColor());
    m_hueSlider->StoreValue(color.x);
    m_saturationSlider->StoreValue(color.y);
    m_lightnessSlider->StoreValue(color.z);
    // One call after the three stores applies them together, so the targets do not pass through a
    // new hue with an old saturation.
    SetColor(GetSliderValues());
    UpdateSliderColors();
    Undoer::GetInstance()->PushSnapshot(before, "UndoRandomColor");
}

void ColorChooser::SetRandomColors()
{
    const SnapshotPtr before(new Snapshot);
    RandomizeColors();
    // RandomizeColors writes to the targets past the sliders, so the sliders have to be refreshed
    // from them here.
    UpdateSliders();
    Undoer::GetInstance()->PushSnapshot(before, "UndoRandomColors");
}

rendering::ImageRGBA32Ptr ColorChooser::MakeHueImage()
{
    const rendering::ImageRGBA32Ptr image(
        new rendering::ImageRGBA32(kHueImageWidth, kHueImageHeight));
    util::Array2DPOD<rendering::ImageRGBA32::Pixel>& pixels = image->GetPixels();
    for (uint32_t x = 0; x < kHueImageWidth; ++x)
    {
        // Dividing by 255 puts both ends on red: column 0 is 0 degrees, column 85 is 120 (green)
        // and column 255 is 360. HSL at lightness 0.5 gives the same colours as HSV at value 1, so
        // the image suits either model.
        const math::Vec3 rgb = util::HSL2RGB(float(x) * 360 / 255, 1, 0.5f);
        const rendering::ImageRGBA32::Pixel pixel(ToByte(rgb.x), ToByte(rgb.y), ToByte(rgb.z), 255);
        for (uint32_t y = 0; y < kHueImageHeight; ++y)
            pixels(x, y) = pixel;
    }
    return image;
}

rendering::Texture* ColorChooser::MakeHueTexture()
{
    const rendering::Texture::ImageType type = {GL_RGBA, true, {0, 0, 1, 1, 1}};
    return new rendering::Texture(MakeHueImage(), type);
}

// The attribute must not be null, as the methods use it without a check. With a single target
// there is no use for the second random button, hence false.
AttribColorChooser::AttribColorChooser(const ColorAttribPtr& attrib)
    : ColorChooser(false), m_attrib(attrib)
{
}

AttribColorChooser::~AttribColorChooser() = default;

void AttribColorChooser::SetColor(const math::Vec4& color)
{
    m_attrib->Set(Merged(m_attrib->Get(), color));
}

math::Vec4 AttribColorChooser::GetColor() const
{
    return ToSliderSpace(m_attrib->Get());
}

math::Vec4 AttribColorChooser::GetDefaultColor() const
{
    // Four NaN make UpdateSliders leave the sliders' present defaults alone.
    if (!m_attrib->HasDefaultValue())
        return math::Vec4(math::NaN(), math::NaN(), math::NaN(), math::NaN());
    return ToSliderSpace(m_attrib->GetDefaultValue());
}

void AttribColorChooser::RandomizeColors()
{
    // The RGB goes to the attribute directly, without a trip through slider space.
    const math::Vec4 color = GetShell().GetNewColor();
    m_attrib->Set(math::Vec4(color.x, color.y, color.z, m_attrib->Get().w));
}

} // namespace app
