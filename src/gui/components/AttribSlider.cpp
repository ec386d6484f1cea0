#include "gui/components/AttribSlider.h"

#include "util/Callback.h"

#include <cmath>

namespace gui
{

AttribSlider::AttribSlider(double min, double max, const AttribPtr& attrib)
    : Slider(min, max), m_attrib(attrib)
{
    SetValue(m_attrib->GetValue());
    if (m_attrib->HasDefaultValue())
        SetDefaultValue(m_attrib->GetDefaultValue());
    m_attrib->AddCallback(util::MakeCallback(&AttribSlider::UpdateFromAttrib, this));
}

AttribSlider::~AttribSlider() = default;

void AttribSlider::OnValueChanged()
{
    Slider::OnValueChanged();
    const float value = float(GetValue());
    const float current = m_attrib->GetValue();
    // An attribute that holds NaN already is not written again: its change callback would
    // set the slider's NaN again, which counts as a change, without end.
    if (value == current || (std::isnan(value) && std::isnan(current)))
        return;
    m_attrib->Set(value);
}

void AttribSlider::UpdateFromAttrib()
{
    SetValue(m_attrib->GetValue());
}

} // namespace gui
