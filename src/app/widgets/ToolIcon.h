#pragma once

#include "gui/Forward.h"
#include "gui/components/AbstractRadioButton.h"
#include "gui/components/Icon.h"
#include "util/String.h"

namespace app
{

class Tool;
using ToolPtr = util::SharedPtr<Tool>;

// A toolbar button of one tool in the toolbar's radio group. A click selects the tool in the
// switcher; the icon also follows the switcher, so a hot key moves the highlight too. Shown
// at full brightness and framed while selected, grayed and dimmed otherwise. A tool with an
// options panel puts it into the open context menu when it is chosen.
class ToolIcon : public gui::AbstractRadioButton
{
public:
    // The name key gives the tooltip; an empty options ID means the tool has no panel.
    ToolIcon(const gui::RadioGroupPtr& group, const util::String& nameKey, const ToolPtr& tool,
             const util::String& optionsWidget);
    ~ToolIcon() override;

    void Draw() override;
    void Update(math::real dt) override;
    void Click() override;
    void OnSelected() override;
    void OnDeselected() override;

    // Makes the panel on first need and shows it as the context menu's only content.
    void ShowOptions();

    const gui::IconPtr& GetIcon() const { return m_icon; }
    const gui::Icon::TextureHandle& GetTexture() const { return m_texture; }
    const gui::Icon::TextureHandle& GetGrayedTexture() const { return m_grayedTexture; }
    const gui::ComponentPtr& GetOptions() const { return m_options; }

private:
    gui::Icon::TextureHandle m_texture;
    gui::Icon::TextureHandle m_grayedTexture;
    ToolPtr m_tool;
    gui::IconPtr m_icon;
    util::String m_optionsWidget;
    gui::ComponentPtr m_options;
};

using ToolIconPtr = util::SharedPtr<ToolIcon>;

} // namespace app
