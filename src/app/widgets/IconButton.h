#pragma once

#include "gui/Forward.h"
#include "gui/components/Button.h"
#include "gui/components/Icon.h"
#include "math/Vector4.h"
#include "util/Callback.h"
#include "util/String.h"

#include <vector>

namespace app
{

class MenuManager;

// The common entry of menus and operation lists: an icon and a label side by side, 4 apart,
// that run the callback on a click.
class IconButton : public gui::Button
{
public:
    // The label is shown as given, in the colour, its characters as high as the icon; the icon
    // with its border takes exactly the width and height.
    IconButton(const util::String& icon, const util::String& label,
               const util::CallbackPtr& callback, const math::Vec4& color, math::real iconWidth,
               math::real iconHeight);
    // An icon of a texture the manager does not name, a white label and no spacing: a spacer
    // starts the label labelIndent + 4 from the content's left edge (right after an icon wider
    // than that), so that the labels of such buttons line up.
    IconButton(const gui::Icon::TextureHandle& texture, const util::String& label,
               const util::CallbackPtr& callback, math::real iconWidth, math::real iconHeight,
               math::real labelIndent);
    ~IconButton() override;
};

using IconButtonPtr = util::SharedPtr<IconButton>;

// The texture's icon, exactly the outer size with its border.
gui::ComponentPtr MakeSizedIcon(const util::String& name, const math::Vec2& outerSize);
gui::ComponentPtr MakeSizedIcon(const gui::Icon::TextureHandle& texture,
                                const math::Vec2& outerSize);
// A label in the colour whose characters are glyphSize units square, fitted to its text.
gui::ComponentPtr MakeSizedLabel(const util::String& text, const math::Vec4& color,
                                 math::real glyphSize);

// A 16 x 16 icon and the translation of the key followed by the suffix; the key's tooltip
// when the language has one.
IconButtonPtr CreateIconButton(const util::String& icon, const util::String& key,
                               const util::CallbackPtr& callback, const util::String& suffix,
                               const math::Vec4& color);
// That button added to the parent; a null parent throws once the button is made.
void AddIconButton(gui::ComponentPtr parent, util::String icon, util::String key,
                   util::CallbackPtr callback, util::String suffix, math::Vec4 color);
// That button as a plain child of the menu, not one of its popup entries.
void AddIconButtonToMenu(util::SharedPtr<MenuManager> menu, util::String icon, util::String key,
                         util::CallbackPtr callback, util::String suffix, math::Vec4 color);
// That button appended to the list, for the caller to place.
void AddIconButtonToList(std::vector<util::SharedPtr<gui::AbstractButton>>& list, util::String icon,
                         util::String key, util::CallbackPtr callback, util::String suffix,
                         math::Vec4 color);

} // namespace app
