#pragma once

#include "gui/Forward.h"
#include "gui/components/AbstractButton.h"
#include "util/String.h"

namespace gui
{

// A push button around one component, or around a label of its own.
class Button : public AbstractButton
{
public:
    // The callback may be null.
    Button(const ComponentPtr& content, const util::CallbackPtr& callback);
    // The text in white.
    Button(const util::String& text, const util::CallbackPtr& callback);
    ~Button() override;

    // Null for a button made around a given component.
    const LabelPtr& GetLabel() const { return m_label; }

protected:
    // For buttons that add and lay out their own content; no text label.
    Button();

private:
    void Init(const ComponentPtr& content, const util::CallbackPtr& callback);

    LabelPtr m_label;
};

using ButtonPtr = util::SharedPtr<Button>;

} // namespace gui
