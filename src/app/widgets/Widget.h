#pragma once

#include "app/widgets/Window.h"

#include <vector>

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

// A window whose body the widget factory makes from its widget ID, for a group of entities or
// for none. It works on its own copy of the group: the body is made again in the first
// update after the copy changed, and the window closes once the copy has no entities left.
// It is minimized exactly when its body is not shown. A window with a group is saved with
// the scene, one without it with the configuration.
class Widget : public Window
{
public:
    // The group may be null. The body is made at once.
    Widget(const util::String& title, const util::String& widgetID, const GroupPtr& group);
    // The copy of the group leaves the scene's groups.
    ~Widget() override;

    static WidgetPtr Create(const util::String& title, const util::String& widgetID,
                            const GroupPtr& group);
    // Titled with the translation of the key, then, with a group, " " + the translation of
    // "For" + " " + the group's description.
    static WidgetPtr CreateTranslated(const util::String& titleKey, const util::String& widgetID,
                                      const GroupPtr& group);

    util::String GetWidgetID() const { return m_widgetID; }
    // The window's own copy; null for a window without a group.
    GroupPtr GetGroup() const;
    const gui::ComponentPtr& GetBody() const { return m_body; }

    // A new body for a fresh copy of the group, shown if the old one was. A maker's failure is
    // logged and closes the window, which keeps no body.
    void CreateBody();
    // The body taken out and the window shrunk to its title bar; nothing unless it is shown.
    void Minimize();
    // The body made if missing and put back beside the title bar, the window laid out anew.
    void Restore();
    bool IsMinimized() const;
    void SetMinimized(bool minimized);
    void ToggleMinimized();
    // The selection becomes the group, and the camera shows it.
    void ShowGroup();
    void OnGroupChanged();

    // The window first; then a changed group makes a new body, or closes the window when it
    // has no entities left.
    void Update(math::real dt) override;
    // "widgetID", "entityIDs" (with a group), "minimized", "pos", "size", "title", and what
    // the body writes as code under "contents".
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // Places the window without its spring; a "pos" or "size" that is not finite is skipped.
    // "contents" must be a function without parameters; its variables go to the body.
    void Deserialize(const script::ReflectedSerializer& serializer) override;

private:
    void DeserializeContents(const script::ReflectedSerializer& serializer);

    bool m_groupChanged;
    util::String m_widgetID;
    GroupPtr m_group;
    gui::ComponentPtr m_body;
};

using WidgetList = std::vector<WidgetPtr>;

} // namespace app
