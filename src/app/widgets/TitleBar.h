#pragma once

#include "gui/Component.h"
#include "gui/Forward.h"

namespace app
{

// The bar of a window: its editable one-line title, then a row of icon buttons; vertical, it
// stands on the window's left, shows no title and stacks the buttons in a column. A click on
// the title starts editing it and the next click ends editing; a drag on the title moves the
// window unless the title is being edited.
class TitleBar : public gui::Component
{
public:
    explicit TitleBar(bool vertical);
    ~TitleBar() override;

    // At the end of the row.
    void AddButton(const gui::ComponentPtr& button);
    // Title, buttons and bar back to their least size, so that the next layout fits them to
    // their content.
    void ResetSize();

    bool IsVertical() const { return m_vertical != 0; }
    const gui::TextFieldPtr& GetTitleField() const { return m_titleField; }
    const gui::ComponentPtr& GetButtons() const { return m_buttons; }

private:
    int m_vertical;
    gui::TextFieldPtr m_titleField;
    gui::ComponentPtr m_buttons;
};

using TitleBarPtr = util::SharedPtr<TitleBar>;

} // namespace app
