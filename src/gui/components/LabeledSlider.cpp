#include "gui/components/LabeledSlider.h"

#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "gui/components/Label.h"
#include "gui/components/TextField.h"
#include "util/Callback.h"
#include "util/LexCast.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace gui
{

namespace
{

const math::Vec4 kLabelColor(1, 1, 1, 1);

// floor(log10 |x| + 0.5): the decimal order, rounded.
double DecimalOrder(double x)
{
    return std::floor(std::log10(std::fabs(x)) + 0.5);
}

// Decimals that show a quantity of this order to the given number of places; none for an
// order that is not finite (an infinite range, or a zero one).
int DecimalsFor(double order, int places)
{
    if (!std::isfinite(order))
        return 0;
    return int(std::max(0.0, places - order));
}

} // namespace

util::String FormatSliderValue(double value, double low, double high, double displayScale)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+inf" : "-inf";
    int decimals = DecimalsFor(DecimalOrder(high * displayScale - low * displayScale), 3);
    if (value != 0)
        decimals = std::max(decimals, DecimalsFor(DecimalOrder(value), 1));
    const util::String format = "%." + util::ToString(decimals) + "f";
    return (boost::format(format) % (value * displayScale)).str();
}

LabeledSlider::LabeledSlider(const util::String& name, const SliderPtr& slider,
                             const util::String& unit)
    : Component(LayoutPtr()), m_displayScale(1), m_name(name), m_unit(unit),
      m_nameLabel(new Label(name + ": ", kLabelColor)), m_unitLabel(new Label(unit, kLabelColor)),
      m_valueField(new TextField("")), m_slider(slider)
{
    m_slider->m_changeCallbacks.Add(util::MakeCallback(&LabeledSlider::UpdateText, this));
    m_valueField->SetEditing(false);
    m_valueField->AddEnterCallback(util::MakeCallback(&LabeledSlider::OnValueEntered, this));
    m_valueField->SetTooltip(Translate("LabeledSlider_Tooltip"));

    const util::SharedPtr<LookAndFeel> look = LookAndFeel::GetInstance();
    m_valueField->SetBorder(look->GetDefaultBorder());
    m_valueField->OnResize();
    m_slider->SetBorder(look->GetDefaultBorder());
    m_slider->OnResize();
    SetBorder(look->GetSliderBorder());
    OnResize();
    // A column whose children keep their own width.
    SetListLayout(Layout::Vertical | Layout::KeepCrossSize);

    // The name, the value and the unit in a row of equal height.
    const ComponentPtr row(new Component(LayoutPtr(new ListLayout(0, 0))));
    row->AddChild(m_nameLabel);
    row->AddChild(m_valueField);
    row->AddChild(m_unitLabel);
    AddChild(row);
    AddChild(m_slider);
    UpdateText();
}

LabeledSlider::~LabeledSlider() = default;

void LabeledSlider::SetValue(double value)
{
    m_slider->SetValue(value);
}

double LabeledSlider::GetValue() const
{
    return m_slider->GetValue();
}

std::pair<double, double> LabeledSlider::GetRange() const
{
    return m_slider->GetRange();
}

void LabeledSlider::UpdateText()
{
    const auto [low, high] = GetRange();
    const util::String text = FormatSliderValue(GetValue(), low, high, m_displayScale);
    m_nameLabel->SetText(m_name + ": ");
    m_valueField->SetText(text);
    const TextFormat formatted = FontFormater::FormatText(m_valueField->GetTextStyle(), text, 0);
    m_valueField->SetSize(math::Vec2(formatted.width, formatted.height));
    m_unitLabel->SetText(m_unit);
}

// Whatever happens, the field shows the slider's value afterwards.
void LabeledSlider::OnValueEntered()
{
    try
    {
        const double value = util::FromString<double>(m_valueField->m_text->GetString());
        SetValue(value / m_displayScale);
    }
    catch (const std::exception&)
    {
        // Not a number: the slider keeps its value.
    }
    m_valueField->SetEditing(false);
    UpdateText();
}

} // namespace gui
