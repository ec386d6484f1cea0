/*
 * Builds buttons that show a picture with a caption beside it, and offers helpers that create them
 * from a translation key. Both constructors size the parts first, then set the layout, then add
 * the parts in the order they appear in the row. CreateIconButton adds the translated text and the
 * tooltip, and the Add functions build on it, differing in where the finished button goes.
 */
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
    // The icon's height doubles as the glyph size, so the caption's characters match the picture.
    const gui::ComponentPtr text = MakeSizedLabel(label, color, iconHeight);
    SetLayout(gui::LayoutPtr(new gui::ListLayout(0, kSpacing)));
    DoLayout();
    AddChild(picture);
    AddChild(text);
}

// Meant for buttons stacked in a column: captions start at the same distance from the left even
// when the icons differ in width.
IconButton::IconButton(const gui::Icon::TextureHandle& texture, const util::String& label,
                       const util::CallbackPtr& callback, math::real iconWidth,
                       math::real iconHeight, math::real labelIndent)
{
    AddCallback(callback);
    const gui::ComponentPtr picture = MakeSizedIcon(texture, math::Vec2(iconWidth, iconHeight));
    // Its minimum size, 0 x 0, keeps it from going negative beside a wide icon.
    const gui::ComponentPtr spacer(new gui::Component(gui::LayoutPtr()));
    // With a labelIndent of 32, an icon 20 wide gets a spacer of 32 + 4 - 20 = 16 and one 32 wide
    // gets 4, so both captions start at 36. An icon wider than 36 pushes its caption further
    // right.
    spacer->SetSize(math::Vec2(labelIndent + kSpacing - iconWidth, 0) - spacer->GetInsetSum());
    const gui::ComponentPtr text = MakeSizedLabel(label, math::Vec4(1, 1, 1, 1), iconHeight);
    // The layout adds no gap of its own, because the spacer already includes kSpacing.
    SetLayout(gui::LayoutPtr(new gui::ListLayout(0, 0)));
    DoLayout();
    AddChild(picture);
    AddChild(spacer);
    AddChild(text);
}

IconButton::~IconButton() = default;

namespace
{

gui::ComponentPtr SizeIcon(const gui::IconPtr& icon, const math::Vec2& outerSize)
{
    // The insets come off first so that the icon, insets included, fills the requested size: 16
    // wide with insets of 2 in total leaves 14.
    icon->SetSize(outerSize - icon->GetInsetSum());
    // Making a new shared pointer from the raw one relies on the reference count belonging to the
    // object, not to the first pointer made for it.
    return gui::ComponentPtr(icon.Get());
}

} // namespace

gui::ComponentPtr MakeSizedIcon(const util::String& name, const math::Vec2& outerSize)
{
    return SizeIcon(gui::IconPtr(new gui::Icon(name)), outerSize);
}

// A new icon takes the texture's own size first, which loads the texture.
gui::ComponentPtr MakeSizedIcon(const gui::Icon::TextureHandle& texture,
                                const math::Vec2& outerSize)
{
    return SizeIcon(gui::IconPtr(new gui::Icon(texture)), outerSize);
}

// Set again after the character size, the text fits the label to it.
gui::ComponentPtr MakeSizedLabel(const util::String& text, const math::Vec4& color,
                                 math::real glyphSize)
{
    // The white given here does not last; the style set below brings the caller's colour.
    const gui::LabelPtr label(new gui::Label(text, math::Vec4(1, 1, 1, 1)));
    // The style is read, altered and set back whole, so the fields not touched here keep the
    // label's own values.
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
    // The suffix is joined on after the translation, so it appears as given and plays no part in
    // the lookup. The tooltip below uses the bare key for the same reason.
    const IconButtonPtr button(new IconButton(icon,
                                              Language::GetInstance()->Translate(key) + suffix,
                                              callback, color, kMenuIconSize, kMenuIconSize));
    SetTranslatedTooltip(*button, key);
    return button;
}

void AddIconButton(gui::ComponentPtr parent, util::String icon, util::String key,
                   util::CallbackPtr callback, util::String suffix, math::Vec4 color)
{
    const IconButtonPtr button = CreateIconButton(icon, key, callback, suffix, color);
    parent->AddChild(gui::ComponentPtr(button.Get()));
}

void AddIconButtonToMenu(util::SharedPtr<MenuManager> menu, util::String icon, util::String key,
                         util::CallbackPtr callback, util::String suffix, math::Vec4 color)
{
    // The menu is itself a component, so it can serve directly as the parent.
    AddIconButton(gui::ComponentPtr(menu.Get()), icon, key, callback, suffix, color);
}

void AddIconButtonToList(std::vector<util::SharedPtr<gui::AbstractButton>>& list, util::String icon,
                         util::String key, util::CallbackPtr callback, util::String suffix,
                         math::Vec4 color)
{
    // The temporary pointer returned by CreateIconButton lives to the end of this statement, so
    // the button stays alive until the list holds its own reference.
    list.push_back(util::SharedPtr<gui::AbstractButton>(
        CreateIconButton(icon, key, callback, suffix, color).Get()));
}

} // namespace app
