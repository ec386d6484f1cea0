#pragma once

#include "gui/Component.h"
#include "math/Vector4.h"
#include "rendering/Image.h"

namespace gui
{
class Slider;
}

namespace rendering
{
class Texture;
}

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

// Four sliders (hue in degrees, saturation, lightness or value, alpha) and buttons for random
// colours, over colours that the subclass keeps. Colours cross between them in that slider
// space: a NaN component is a value the targets differ in when read, a value each target
// keeps when applied, and no default in a default colour. "useHSL" of the GUI chooses
// lightness (HSL) over value (HSV), for the third label when built and for every conversion.
class ColorChooser : public gui::Component
{
public:
    // With several, a second button gives every target a random colour of its own. Nothing is
    // read from the targets here: the builder calls UpdateSliders.
    explicit ColorChooser(bool several);
    ~ColorChooser() override;

    // The defaults that are not NaN and then every value, NaN included, without writing
    // anything back.
    void UpdateSliders();
    // One random colour for all, each target keeping its alpha where the alphas differ; one
    // undo step "UndoRandomColor".
    void SetRandomColor();
    // A random colour each, every alpha kept; one undo step "UndoRandomColors".
    void SetRandomColors();
    // What the sliders show goes to the targets; no undo step.
    void OnSliderChanged();
    // The saturation, lightness and alpha tracks from the present values; a track that a NaN
    // leaves undetermined keeps its colours.
    void UpdateSliderColors();

    // The hue circle across 256 columns, 16 rows: hue x * 360 / 255, fully saturated.
    static rendering::ImageRGBA32Ptr MakeHueImage();
    // The hue track's loader: the image as a repeating, mipmapped, linear RGBA texture.
    static rendering::Texture* MakeHueTexture();

    // Applies a colour given in slider space; a NaN component keeps each target's own.
    virtual void SetColor(const math::Vec4& color) = 0;
    // The targets' colour in slider space, NaN where they differ.
    virtual math::Vec4 GetColor() const = 0;
    // The sliders' defaults in slider space, NaN for none.
    virtual math::Vec4 GetDefaultColor() const = 0;
    // A fresh random colour for each target, keeping its alpha.
    virtual void RandomizeColors() = 0;
    virtual bool HasLiveTargets() const = 0;

    gui::Slider& GetHueSlider() const { return *m_hueSlider; }
    gui::Slider& GetSaturationSlider() const { return *m_saturationSlider; }
    gui::Slider& GetLightnessSlider() const { return *m_lightnessSlider; }
    gui::Slider& GetAlphaSlider() const { return *m_alphaSlider; }

    // RGBA to slider space and back in the present model; alpha passes unchanged.
    static math::Vec4 ToSliderSpace(const math::Vec4& rgba);
    static math::Vec4 ToRGBA(const math::Vec4& sliderColor);
    // The RGBA colour with the given slider components that are not NaN. Its RGB stays exactly
    // as it was unless a given hue, saturation, lightness or value differs from its own, since
    // the round trip through slider space is inexact for most colours.
    static math::Vec4 Merged(const math::Vec4& rgba, const math::Vec4& given);

protected:
    // Hue, saturation, lightness or value, alpha: the components in the sliders' order.
    static constexpr float math::Vec4::*kComponents[4] = {&math::Vec4::x, &math::Vec4::y,
                                                          &math::Vec4::z, &math::Vec4::w};

private:
    math::Vec4 GetSliderValues() const;

    util::SharedPtr<gui::Slider> m_hueSlider;
    util::SharedPtr<gui::Slider> m_saturationSlider;
    util::SharedPtr<gui::Slider> m_lightnessSlider;
    util::SharedPtr<gui::Slider> m_alphaSlider;
};

using ColorAttribPtr = util::SharedPtr<script::TAttrib<math::Vec4>>;

// The chooser of one colour attribute, such as the sky's colour.
class AttribColorChooser : public ColorChooser
{
public:
    explicit AttribColorChooser(const ColorAttribPtr& attrib);
    ~AttribColorChooser() override;

    // Written only when the merged colour differs, so the attribute's callbacks see changes
    // alone.
    void SetColor(const math::Vec4& color) override;
    math::Vec4 GetColor() const override;
    // The attribute's default, else four NaN.
    math::Vec4 GetDefaultColor() const override;
    void RandomizeColors() override;
    bool HasLiveTargets() const override { return true; }

private:
    ColorAttribPtr m_attrib;
};

} // namespace app
