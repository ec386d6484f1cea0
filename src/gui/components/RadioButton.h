#pragma once

#include "gui/Forward.h"
#include "gui/components/AbstractRadioButton.h"
#include "gui/components/Icon.h"
#include "util/String.h"

namespace gui
{

// A radio button shown as a ring, with a dot while it is its group's selection, beside a text.
class RadioButton : public AbstractRadioButton
{
public:
    RadioButton(const util::String& text, const RadioGroupPtr& group);
    ~RadioButton() override;

    // The picture follows the group's selection however that changed.
    void Draw() override;

    const IconPtr& GetIcon() const { return m_icon; }

private:
    Icon::TextureHandle m_offTexture;
    Icon::TextureHandle m_onTexture;
    IconPtr m_icon;
    LabelPtr m_label;
};

} // namespace gui
