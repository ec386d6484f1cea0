#include "app/widgets/ControlMakers.h"

#include "gui/Runtime.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/MultiAttribSlider.h"
#include "script/TypedAttributes.h"

namespace app
{

namespace
{

void SetTooltipOf(gui::Component& control, const util::String& key)
{
    const util::String tooltip = key + "_Tooltip";
    if (gui::HasTranslation(tooltip))
        control.SetTooltip(gui::Translate(tooltip));
}

} // namespace

util::SharedPtr<gui::LabeledSlider>
MakeAttribSlider(const gui::ComponentPtr& container, const util::String& key,
                 const util::SharedPtr<gui::Slider>& slider, bool logarithmic,
                 std::optional<double> lowEndValue, std::optional<double> highEndValue)
{
    slider->SetLogarithmic(logarithmic);
    if (lowEndValue)
        slider->m_lowEndValue = lowEndValue;
    if (highEndValue)
        slider->m_highEndValue = highEndValue;
    const util::SharedPtr<gui::LabeledSlider> labeled(
        new gui::LabeledSlider(gui::Translate(key), slider, util::String()));
    SetTooltipOf(*labeled, key);
    container->AddChild(labeled);
    return labeled;
}

util::SharedPtr<gui::LabeledSlider>
MakeMultiAttribSlider(const gui::ComponentPtr& container, const util::String& key, double min,
                      double max, const FloatAttribList& attribs, bool logarithmic,
                      std::optional<double> lowEndValue, std::optional<double> highEndValue)
{
    if (attribs.empty())
        return util::SharedPtr<gui::LabeledSlider>();
    const util::SharedPtr<gui::Slider> slider(new gui::MultiAttribSlider(min, max, attribs));
    return MakeAttribSlider(container, key, slider, logarithmic, lowEndValue, highEndValue);
}

util::SharedPtr<gui::AttribCheckbox>
MakeAttribCheckbox(const util::String& key, const util::SharedPtr<script::TAttrib<bool>>& attrib)
{
    const util::SharedPtr<gui::AttribCheckbox> box(
        new gui::AttribCheckbox(gui::Translate(key), attrib));
    if (attrib->HasDefaultValue())
        box->m_middleClickState = attrib->GetDefaultValue();
    SetTooltipOf(*box, key);
    return box;
}

} // namespace app
