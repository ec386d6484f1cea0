#pragma once

#include "gui/Forward.h"
#include "gui/components/AbstractToggleButton.h"
#include "gui/components/Icon.h"
#include "util/String.h"

namespace gui
{

// A toggle button shown as a picture of its state beside a text.
class Checkbox : public AbstractToggleButton
{
public:
    explicit Checkbox(const util::String& text);
    ~Checkbox() override;

    // The picture of the state, then the state.
    void ApplyState(int state) override;

    const IconPtr& GetIcon() const { return m_icon; }
    const LabelPtr& GetLabel() const { return m_label; }

private:
    Icon::TextureHandle m_offTexture;
    Icon::TextureHandle m_onTexture;
    Icon::TextureHandle m_mixedTexture;
    IconPtr m_icon;
    LabelPtr m_label;
};

using CheckboxPtr = util::SharedPtr<Checkbox>;

} // namespace gui
