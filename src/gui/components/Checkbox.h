#pragma once

#include "gui/components/AbstractToggleButton.h"
#include "gui/components/Icon.h"
#include "util/String.h"

namespace gui
{

class Label;

// A toggle button shown as a picture of its state beside a text.
class Checkbox : public AbstractToggleButton
{
public:
    explicit Checkbox(const util::String& text);
    ~Checkbox() override;

    // The picture of the state, then the state.
    void ApplyState(int state) override;

    const IconPtr& GetIcon() const { return m_icon; }
    const util::SharedPtr<Label>& GetLabel() const { return m_label; }

private:
    Icon::TextureHandle m_offTexture;
    Icon::TextureHandle m_onTexture;
    Icon::TextureHandle m_mixedTexture;
    IconPtr m_icon;
    util::SharedPtr<Label> m_label;
};

using CheckboxPtr = util::SharedPtr<Checkbox>;

} // namespace gui
