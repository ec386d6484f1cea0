#pragma once

#include "gui/Component.h"
#include "gui/Forward.h"
#include "gui/components/Slider.h"
#include "util/String.h"

#include <utility>

namespace gui
{

// A row with a name, the slider's value as editable text and a unit, above the slider.
// Moving the slider rewrites the text; a number typed and confirmed with Return sets it.
class LabeledSlider : public Component
{
public:
    // The name comes translated; the unit may be empty.
    LabeledSlider(const util::String& name, const SliderPtr& slider, const util::String& unit);
    ~LabeledSlider() override;

    virtual void SetValue(double value);
    virtual double GetValue() const;
    virtual std::pair<double, double> GetRange() const;

    // With as many decimals as the range and the value's size call for; infinities and NaN
    // as words. The unit shows from here on.
    void UpdateText();
    // Shown by the next UpdateText.
    void SetUnit(const util::String& unit) { m_unit = unit; }
    const util::String& GetUnit() const { return m_unit; }
    // Return in the value field: its text, divided by the display scale, unless it is no number.
    void OnValueEntered();

    const SliderPtr& GetSlider() const { return m_slider; }
    const TextFieldPtr& GetValueField() const { return m_valueField; }

    // The shown value is the slider's times this, and a typed one is divided by it; owners
    // set it (an angle kept in radians shown in degrees).
    double m_displayScale;

private:
    util::String m_name;
    util::String m_unit;
    LabelPtr m_nameLabel;
    LabelPtr m_unitLabel;
    TextFieldPtr m_valueField;
    SliderPtr m_slider;
};

// The value as UpdateText shows it: d decimals, d from the shown range's decimal order and
// the value's own.
util::String FormatSliderValue(double value, double low, double high, double displayScale);

} // namespace gui
