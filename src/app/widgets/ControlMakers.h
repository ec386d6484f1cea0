#pragma once

#include "gui/Forward.h"
#include "util/Callback.h"
#include "util/String.h"

#include <optional>
#include <vector>

namespace gui
{
class AttribCheckbox;
class Button;
class LabeledSlider;
class Slider;
class TextBox;
} // namespace gui

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

// The option panels' controls, each made in one call: labelled by the translation of a
// language key, explained by the key + "_Tooltip" where the language has that text.

using FloatAttribList = std::vector<util::SharedPtr<script::TAttrib<float>>>;

// A push button of the key's text that runs the callback; added to the container.
util::SharedPtr<gui::Button> MakeTextButton(const gui::ComponentPtr& container,
                                            const util::String& key,
                                            const util::CallbackPtr& callback);
// The slider, logarithmic or not and with the end values given, under the label; added to the
// container. Each drag or click of it is one undo step "UndoSliderChange". A logarithmic
// slider needs a minimum above 0.
util::SharedPtr<gui::LabeledSlider>
MakeAttribSlider(const gui::ComponentPtr& container, const util::String& key,
                 const util::SharedPtr<gui::Slider>& slider, bool logarithmic,
                 std::optional<double> lowEndValue = std::nullopt,
                 std::optional<double> highEndValue = std::nullopt);
// The same without the undo step, for settings no snapshot of the scene holds: a step would
// restore nothing and empty the redo stack.
util::SharedPtr<gui::LabeledSlider>
AddLabeledSlider(const gui::ComponentPtr& container, const util::String& key,
                 const util::SharedPtr<gui::Slider>& slider, bool logarithmic,
                 std::optional<double> lowEndValue = std::nullopt,
                 std::optional<double> highEndValue = std::nullopt);
// A slider bound to every attribute of the list, through MakeAttribSlider; null, with nothing
// added, for an empty list.
util::SharedPtr<gui::LabeledSlider>
MakeMultiAttribSlider(const gui::ComponentPtr& container, const util::String& key, double min,
                      double max, const FloatAttribList& attribs, bool logarithmic,
                      std::optional<double> lowEndValue = std::nullopt,
                      std::optional<double> highEndValue = std::nullopt);
// The unit after the slider's value and the scale it is shown at (a typed value is divided by
// it), the text written anew with them.
void SetSliderUnit(gui::LabeledSlider& slider, const util::String& unit, double displayScale = 1);
// A check box bound to the attribute both ways, its default the middle click's state; the
// caller adds it.
util::SharedPtr<gui::AttribCheckbox>
MakeAttribCheckbox(const util::String& key, const util::SharedPtr<script::TAttrib<bool>>& attrib);

// Shown, never edited: neither a click nor a drag places a cursor or selects.
void MakeReadOnly(gui::TextBox& box);

} // namespace app
