#pragma once

#include "gui/components/TextBox.h"

namespace gui
{

// A one-line box for a value the user types: a click or a drag in it starts editing.
class TextField : public TextBox
{
public:
    explicit TextField(const util::String& text);
};

} // namespace gui
