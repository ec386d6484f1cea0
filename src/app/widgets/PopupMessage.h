#pragma once

#include "app/widgets/Window.h"

namespace app
{

// A window that shows one text in white under an empty title with a close button; its shower
// places it.
class PopupMessage : public Window
{
public:
    explicit PopupMessage(const util::String& text);
    ~PopupMessage() override;
};

using PopupMessagePtr = util::SharedPtr<PopupMessage>;

} // namespace app
