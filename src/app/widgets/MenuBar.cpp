#include "app/widgets/MenuBar.h"

#include "util/Pointee.h"

namespace app
{

void MenuBar::OnParentResized()
{
    const util::LockPtr<gui::Component> parent(GetParent());
    if (parent.Get())
        SetSize(math::Vec2(parent->GetSize().x, GetSize().y));
}

} // namespace app
