#pragma once

#include "app/widgets/Window.h"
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

// A window of the application GUI whose body the widget factory makes from its "widgetID",
// bound to the entity group it shows or edits, or to none. It knows its "title" and keeps the
// window keys a scene gave it. The body is made at construction.
class Widget : public Window
{
public:
    // The group becomes the window's working copy: it is no longer saved with the scene.
    Widget(const util::String& title, const util::String& widgetID, const GroupPtr& group);
    Widget();
    explicit Widget(const GroupPtr& group);
    ~Widget() override;

    // The window of that kind over the group (null for none).
    static WidgetPtr Create(const util::String& title, const util::String& widgetID,
                            const GroupPtr& group);
    // Titled with the translation of the key, then, with a group, " " + the translation of
    // "For" + " " + the group's description.
    static WidgetPtr CreateTranslated(const util::String& titleKey, const util::String& widgetID,
                                      const GroupPtr& group);

    // The body made again from the identifier for a copy of the group; shown if the old one
    // was, so a minimized window stays minimized.
    void CreateBody();
    // The body taken out and the window shrunk to its title bar; nothing unless it is shown.
    void Minimize();
    // The body made if missing and put back under the title bar, the window laid out anew.
    void Restore();
    bool IsMinimized() const;
    const gui::ComponentPtr& GetBody() const { return m_body; }

    // Null for a window bound to no group.
    const GroupPtr& GetGroup() const { return m_group; }
    util::String GetTitle() const { return m_title.Get(); }
    util::String GetWidgetID() const { return m_widgetID.Get(); }
    // Keeps "minimized", "pos", "size" and "contents" of the table, those it holds.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    const script::ReflectedSerializer& GetWindowKeys() const { return *m_windowKeys; }

private:
    GroupPtr m_group;
    gui::ComponentPtr m_body;
    script::AttribHandle<util::String> m_title;
    script::AttribHandle<util::String> m_widgetID;
    util::SharedPtr<script::ReflectedSerializer> m_windowKeys;
};

using WidgetList = std::vector<WidgetPtr>;

} // namespace app
