#pragma once

#include "gui/components/Slider.h"
#include "script/TypedAttributes.h"

namespace gui
{

// A slider bound to a float attribute: moving it writes the attribute, and a change of the
// attribute made elsewhere moves it. The attribute's default is the middle click's.
class AttribSlider : public Slider
{
public:
    using AttribPtr = util::SharedPtr<script::TAttrib<float>>;

    AttribSlider(double min, double max, const AttribPtr& attrib);
    ~AttribSlider() override;

    // The change callbacks, then the attribute when it holds another value.
    void OnValueChanged() override;
    // The attribute's change callback.
    void UpdateFromAttrib();

    const AttribPtr& GetAttrib() const { return m_attrib; }

private:
    AttribPtr m_attrib;
};

} // namespace gui
