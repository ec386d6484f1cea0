#pragma once

#include "gui/Component.h"
#include "script/TypedAttributes.h"

namespace script
{
class ReflectedSerializer;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;
class Widget;
using WidgetPtr = util::SharedPtr<Widget>;

// A window of the application GUI, bound to the entity group it shows or edits, or to none.
// Until the windows are built it is an empty component that knows its group, its "title" and
// its "widgetID" and keeps the window keys a scene gave it.
class Widget : public gui::Component
{
public:
    Widget();
    // The group becomes the window's working copy: it is no longer saved with the scene.
    explicit Widget(const GroupPtr& group);
    ~Widget() override;

    // The window of that kind over the group (null for none).
    static WidgetPtr Create(const util::String& title, const util::String& widgetID,
                            const GroupPtr& group);

    // Null for a window bound to no group.
    const GroupPtr& GetGroup() const { return m_group; }
    util::String GetTitle() const { return m_title.Get(); }
    util::String GetWidgetID() const { return m_widgetID.Get(); }
    // Keeps "minimized", "pos", "size" and "contents" of the table, those it holds.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    const script::ReflectedSerializer& GetWindowKeys() const { return *m_windowKeys; }

private:
    GroupPtr m_group;
    script::AttribHandle<util::String> m_title;
    script::AttribHandle<util::String> m_widgetID;
    util::SharedPtr<script::ReflectedSerializer> m_windowKeys;
};

using WidgetList = std::vector<WidgetPtr>;

} // namespace app
