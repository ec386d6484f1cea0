#include "app/Widget.h"

#include "app/Group.h"

namespace app
{

Widget::Widget() : gui::Component(gui::LayoutPtr()) {}

Widget::Widget(const GroupPtr& group) : gui::Component(gui::LayoutPtr()), m_group(group) {}

Widget::~Widget() = default;

} // namespace app
