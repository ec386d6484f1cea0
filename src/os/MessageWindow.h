#pragma once

#include "util/String.h"

namespace os
{

// Shows the text with an OK button in a window of its own on the X display and returns when
// the user closes it; returns at once when no display can be opened.
void ShowMessageWindow(const util::String& title, const util::String& text);

} // namespace os
