#include "app/widgets/Widget.h"

#include "app/scene/Group.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/Runtime.h"
#include "script/ReflectedSerializer.h"

namespace app
{

Widget::Widget(const util::String& title, const util::String& widgetID, const GroupPtr& group)
    : Window(title, WidgetFactory::GetInstance()->GetFlags(widgetID)), m_group(group),
      m_title(script::CreateAttrib(this, "title", util::String())),
      m_widgetID(script::CreateAttrib(this, "widgetID", util::String())),
      m_windowKeys(new script::ReflectedSerializer())
{
    // Set, not defaults: the saved window names its kind and title.
    m_title = title;
    m_widgetID = widgetID;
    if (m_group)
        m_group->m_isUserGroup = false;
    Restore();
}

Widget::Widget() : Widget(util::String(), util::String(), GroupPtr()) {}

Widget::Widget(const GroupPtr& group) : Widget(util::String(), util::String(), group) {}

Widget::~Widget() = default;

WidgetPtr Widget::Create(const util::String& title, const util::String& widgetID,
                         const GroupPtr& group)
{
    return WidgetPtr(new Widget(title, widgetID, group));
}

WidgetPtr Widget::CreateTranslated(const util::String& titleKey, const util::String& widgetID,
                                   const GroupPtr& group)
{
    util::String title = gui::Translate(titleKey);
    if (group)
        title += " " + gui::Translate("For") + " " + group->GetDescription();
    return Create(title, widgetID, group);
}

bool Widget::IsMinimized() const
{
    return !m_body || !HasChild(m_body);
}

void Widget::CreateBody()
{
    const bool shown = !IsMinimized();
    if (shown)
        RemoveChild(m_body);
    m_body = gui::ComponentPtr();
    const GroupPtr group = m_group ? m_group->Copy() : GroupPtr();
    m_body = WidgetFactory::GetInstance()->MakeBody(m_widgetID.Get(), group);
    if (!m_body)
        return;
    m_body->ValidateLayout();
    if (shown)
        AddChild(m_body);
}

void Widget::Minimize()
{
    if (IsMinimized())
        return;
    const math::Vec2 size = GetSize();
    RemoveChild(m_body);
    SetSize((GetFlags() & SideTitleBar) ? math::Vec2(0, size.y) : math::Vec2(size.x, 0));
}

void Widget::Restore()
{
    if (!m_body)
        CreateBody();
    if (!m_body || HasChild(m_body))
        return;
    AddChild(m_body);
    ValidateLayout();
}

void Widget::Deserialize(const script::ReflectedSerializer& serializer)
{
    for (const char* key : {"minimized", "pos", "size"})
        if (serializer.Has(key))
            m_windowKeys->SetObject(key, serializer.GetObject(key));
    const auto contents = serializer.GetExpressions().find("contents");
    if (contents != serializer.GetExpressions().end())
        m_windowKeys->SetExpression("contents", contents->second);
    else if (serializer.Has("contents"))
        m_windowKeys->SetObject("contents", serializer.GetObject("contents"));
}

} // namespace app
