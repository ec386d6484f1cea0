#include "gui/components/MultiAttribSlider.h"

#include "math/Math.h"
#include "util/Callback.h"
#include "util/ScopedFlag.h"

#include <cmath>

namespace gui
{

MultiAttribSlider::MultiAttribSlider(double min, double max, const AttribList& attribs)
    : AbstractMultiSlider(min, max), m_attribs(attribs), m_updating(false)
{
    SetValue(GetCommonValue());
    for (const AttribPtr& attrib : m_attribs)
        if (attrib->HasDefaultValue())
            SetDefaultValue(attrib->GetDefaultValue());
    const util::CallbackPtr listener =
        util::MakeCallback(&MultiAttribSlider::OnAttribChanged, this);
    for (const AttribPtr& attrib : m_attribs)
        attrib->AddCallback(listener);
}

MultiAttribSlider::~MultiAttribSlider() = default;

// The writes run under the updating flag and the slider looks at the attributes once after
// them: listening to each write would cost O(n²) and show NaN while only some are written.
void MultiAttribSlider::OnValueChanged()
{
    AbstractMultiSlider::OnValueChanged();
    const float value = float(GetValue());
    if (std::isnan(value))
        return;
    // A write inside another one (a listener that moves the slider) leaves the refresh to
    // the outer one.
    if (m_updating)
    {
        WriteAll(value);
        return;
    }
    {
        const util::ScopedFlag updating(m_updating);
        WriteAll(value);
    }
    OnAttribChanged();
}

// A listener that moves the slider again has written the newer value into all of them: the
// rest of this write would only bring the older one back.
void MultiAttribSlider::WriteAll(float value)
{
    const double target = GetValue();
    for (const AttribPtr& attrib : m_attribs)
    {
        if (!(GetValue() == target))
            return;
        if (!(attrib->GetValue() == value))
            attrib->Set(value);
    }
}

util::VectorPOD<double> MultiAttribSlider::GetValues() const
{
    util::VectorPOD<double> values;
    values.reserve(m_attribs.size());
    for (const AttribPtr& attrib : m_attribs)
        values.push_back(attrib->GetValue());
    return values;
}

void MultiAttribSlider::OnAttribChanged()
{
    if (!m_updating)
        SetValue(GetCommonValue());
}

// NaN without values, when the first is NaN or as soon as one differs from it.
double MultiAttribSlider::GetCommonValue() const
{
    const util::VectorPOD<double> values = GetValues();
    if (values.size() == 0)
        return math::NaN();
    const double first = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        if (!(values[i] == first))
            return math::NaN();
    return first;
}

} // namespace gui
