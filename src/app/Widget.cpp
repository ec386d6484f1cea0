/*
 * Builds a window component around an optional group and two script attributes, and copies chosen
 * keys of a scene's table into m_windowKeys. The constructor makes that table, so GetWindowKeys()
 * has one to return even if Deserialize never ran.
 */
#include "app/Widget.h"

#include "app/Group.h"
#include "script/ReflectedSerializer.h"

namespace app
{

Widget::Widget() : Widget(GroupPtr()) {}

Widget::Widget(const GroupPtr& group)
    : gui::Component(gui::LayoutPtr()), m_group(group),
      m_title(script::CreateAttrib(this, "title", util::String())),
      m_widgetID(script::CreateAttrib(this, "widgetID", util::String())),
      m_windowKeys(new script::ReflectedSerializer())
{
    if (m_group)
        m_group->m_isUserGroup = false;
}

Widget::~Widget() = default;

WidgetPtr Widget::Create(const util::String& title, const util::String& widgetID,
                         const GroupPtr& group)
{
    const WidgetPtr widget(new Widget(group));
    widget->m_title = title;
    widget->m_widgetID = widgetID;
    return widget;
}

void Widget::Deserialize(const script::ReflectedSerializer& serializer)
{
    // A key the table lacks is skipped, so a value kept from an earlier call stays.
    for (const char* key : {"minimized", "pos", "size"})
        if (serializer.Has(key))
            m_windowKeys->SetObject(key, serializer.GetObject(key));
    // An expression stored for "contents" goes first and is kept as an expression; the plain value
    // is copied only when there is none.
    const auto contents = serializer.GetExpressions().find("contents");
    if (contents != serializer.GetExpressions().end())
        m_windowKeys->SetExpression("contents", contents->second);
    else if (serializer.Has("contents"))
        m_windowKeys->SetObject("contents", serializer.GetObject("contents"));
}

} // namespace app
