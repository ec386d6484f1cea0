#pragma once

#include "gui/components/AbstractMultiSlider.h"
#include "script/TypedAttributes.h"

#include <vector>

namespace gui
{

// A slider bound to the same float attribute of several objects: it shows their common value,
// or NaN while they disagree, and moving it writes the new value into all of them.
class MultiAttribSlider : public AbstractMultiSlider
{
public:
    using AttribPtr = util::SharedPtr<script::TAttrib<float>>;
    using AttribList = std::vector<AttribPtr>;

    // The last attribute with a default gives the middle click's.
    MultiAttribSlider(double min, double max, const AttribList& attribs);
    ~MultiAttribSlider() override;

    // The change callbacks, then every attribute that holds another value; a NaN writes none.
    void OnValueChanged() override;
    util::VectorPOD<double> GetValues() const override;
    // Every attribute's change callback; ignored while the slider writes.
    void OnAttribChanged();

    const AttribList& GetAttribs() const { return m_attribs; }

private:
    double GetCommonValue() const;
    // Every attribute that holds another value, until the slider moves on to another one.
    void WriteAll(float value);

    AttribList m_attribs;
    bool m_updating;
};

} // namespace gui
