#pragma once

#include "gui/components/TextBox.h"
#include "math/Vector4.h"

namespace gui
{

// One line of text that the user cannot edit, always the size of its text.
class Label : public TextBox
{
public:
    Label(const util::String& text, const math::Vec4& color);

    void SetText(const util::String& text) override;
};

} // namespace gui
