#include "app/widgets/IconButton.h"

#include "app/base/Language.h"
#include "app/widgets/MenuManager.h"
#include "app/widgets/Tooltip.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"

namespace app
{

namespace
{

const math::real kSpacing = 4;
const math::real kMenuIconSize = 16;

} // namespace

IconButton::IconButton(const util::String& icon, const util::String& label,
                       const util::CallbackPtr& callback, const math::Vec4& color,
                       math::real iconWidth, math::real iconHeight)
{
    AddCallback(callback);
    const gui::ComponentPtr picture = MakeSizedIcon(icon, math::Vec2(iconWidth, iconHeight));
    const gui::ComponentPtr text = MakeSizedLabel(label, color, iconHeight);
    SetLayout(gui::LayoutPtr(new gui::ListLayout(0, kSpacing)));
    DoLayout();
    AddChild(picture);
    AddChild(text);
}

IconButton::~IconButton() = default;

gui::ComponentPtr MakeSizedIcon(const util::String& name, const math::Vec2& outerSize)
{
    const gui::IconPtr icon(new gui::Icon(name));
    icon->SetSize(outerSize - icon->GetInsetSum());
    return gui::ComponentPtr(icon.Get());
}

// Set again after the character size, the text fits the label to it.
gui::ComponentPtr MakeSizedLabel(const util::String& text, const math::Vec4& color,
                                 math::real glyphSize)
{
    const gui::LabelPtr label(new gui::Label(text, math::Vec4(1, 1, 1, 1)));
    gui::TextStyle style = label->GetTextStyle();
    style.glyphWidth = glyphSize;
    style.glyphHeight = glyphSize;
    style.color = color;
    label->SetTextStyle(style);
    label->SetText(text);
    return gui::ComponentPtr(label.Get());
}

IconButtonPtr CreateIconButton(const util::String& icon, const util::String& key,
                               const util::CallbackPtr& callback, const util::String& suffix,
                               const math::Vec4& color)
{
    const IconButtonPtr button(new IconButton(icon,
                                              Language::GetInstance()->Translate(key) + suffix,
                                              callback, color, kMenuIconSize, kMenuIconSize));
    SetTranslatedTooltip(*button, key);
    return button;
}

void AddIconButtonToMenu(util::SharedPtr<MenuManager> menu, util::String icon, util::String key,
                         util::CallbackPtr callback, util::String suffix, math::Vec4 color)
{
    const IconButtonPtr button = CreateIconButton(icon, key, callback, suffix, color);
    menu->AddChild(gui::ComponentPtr(button.Get()));
}

} // namespace app
