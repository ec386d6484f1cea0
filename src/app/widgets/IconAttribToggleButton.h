#pragma once

#include "gui/components/AbstractToggleButton.h"
#include "gui/components/Icon.h"
#include "util/String.h"

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

// An icon that toggles a boolean attribute: full colour and framed while it is true, grayed
// and dimmed while false. It follows the attribute, whoever sets it; a middle click does
// nothing.
class IconAttribToggleButton : public gui::AbstractToggleButton
{
public:
    IconAttribToggleButton(const util::String& iconName,
                           const util::SharedPtr<script::TAttrib<bool>>& attrib);
    ~IconAttribToggleButton() override;

    void Draw() override;
    void ApplyState(int state) override;
    void UpdateFromAttrib();

    const gui::IconPtr& GetIcon() const { return m_icon; }
    const gui::Icon::TextureHandle& GetTexture() const { return m_texture; }
    const gui::Icon::TextureHandle& GetGrayedTexture() const { return m_grayedTexture; }

private:
    util::SharedPtr<script::TAttrib<bool>> m_attrib;
    gui::Icon::TextureHandle m_texture;
    gui::Icon::TextureHandle m_grayedTexture;
    gui::IconPtr m_icon;
};

using IconAttribToggleButtonPtr = util::SharedPtr<IconAttribToggleButton>;

} // namespace app
