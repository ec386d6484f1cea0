/*
 * Makes the controls of the option panels from language keys. Each maker translates its key for
 * the label and attaches the tooltip; all but the check box maker also add the control to the
 * container. The slider makers build on each other: MakeMultiAttribSlider creates the slider,
 * MakeAttribSlider has AddLabeledSlider set it up, label and add it, and then registers the result
 * with the shell for undo. No state is kept here between calls.
 */
#include "app/widgets/ControlMakers.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/widgets/Tooltip.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/Button.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/MultiAttribSlider.h"
#include "gui/components/TextBox.h"
#include "script/TypedAttributes.h"

namespace app
{

namespace
{

util::String Translate(const util::String& key)
{
    return Language::GetInstance()->Translate(key);
}

} // namespace

util::SharedPtr<gui::Button> MakeTextButton(const gui::ComponentPtr& container,
                                            const util::String& key,
                                            const util::CallbackPtr& callback)
{
    const util::SharedPtr<gui::Button> button(new gui::Button(Translate(key), callback));
    SetTranslatedTooltip(*button, key);
    container->AddChild(button);
    return button;
}

// The scale is set first, so that a refused one leaves the container as it was.
util::SharedPtr<gui::LabeledSlider>
AddLabeledSlider(const gui::ComponentPtr& container, const util::String& key,
                 const util::SharedPtr<gui::Slider>& slider, bool logarithmic,
                 std::optional<double> lowEndValue, std::optional<double> highEndValue)
{
    slider->SetLogarithmic(logarithmic);
    // An end value that is not given leaves whatever the caller already set on the slider.
    if (lowEndValue)
        slider->m_lowEndValue = lowEndValue;
    if (highEndValue)
        slider->m_highEndValue = highEndValue;
    const util::SharedPtr<gui::LabeledSlider> labeled(
        new gui::LabeledSlider(Translate(key), slider, util::String()));
    SetTranslatedTooltip(*labeled, key);
    container->AddChild(labeled);
    return labeled;
}

util::SharedPtr<gui::LabeledSlider>
MakeAttribSlider(const gui::ComponentPtr& container, const util::String& key,
                 const util::SharedPtr<gui::Slider>& slider, bool logarithmic,
                 std::optional<double> lowEndValue, std::optional<double> highEndValue)
{
    const util::SharedPtr<gui::LabeledSlider> labeled =
        AddLabeledSlider(container, key, slider, logarithmic, lowEndValue, highEndValue);
    // Registration comes last because the shell takes the finished labelled control, not the bare
    // slider.
    GetShell().MakeSliderUndoable(labeled);
    return labeled;
}

util::SharedPtr<gui::LabeledSlider>
MakeMultiAttribSlider(const gui::ComponentPtr& container, const util::String& key, double min,
                      double max, const FloatAttribList& attribs, bool logarithmic,
                      std::optional<double> lowEndValue, std::optional<double> highEndValue)
{
    // Nothing has been built yet at this point. Callers must test the result before they
    // dereference it, for instance to pass it to SetSliderUnit.
    if (attribs.empty())
        return util::SharedPtr<gui::LabeledSlider>();
    const util::SharedPtr<gui::Slider> slider(new gui::MultiAttribSlider(min, max, attribs));
    return MakeAttribSlider(container, key, slider, logarithmic, lowEndValue, highEndValue);
}

void SetSliderUnit(gui::LabeledSlider& slider, const util::String& unit, double displayScale)
{
    slider.SetUnit(unit);
    slider.m_displayScale = displayScale;
    // Must follow both assignments, or the old unit and scale would stay on show. With a scale of
    // 100 a value of 0.5 reads 50.
    slider.UpdateText();
}

util::SharedPtr<gui::AttribCheckbox>
MakeAttribCheckbox(const util::String& key, const util::SharedPtr<script::TAttrib<bool>>& attrib)
{
    const util::SharedPtr<gui::AttribCheckbox> box(new gui::AttribCheckbox(Translate(key), attrib));
    // Without a default the check box keeps the middle-click state it was constructed with.
    if (attrib->HasDefaultValue())
        box->m_middleClickState = attrib->GetDefaultValue();
    SetTranslatedTooltip(*box, key);
    return box;
}

void MakeReadOnly(gui::TextBox& box)
{
    // The two flags govern how editing starts, so editing itself is switched off separately.
    box.SetEditing(false);
    box.m_editOnClick = false;
    box.m_editOnDrag = false;
}

} // namespace app
