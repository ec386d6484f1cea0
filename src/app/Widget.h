#pragma once

#include "gui/Component.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A window of the application GUI, bound to the entity group it shows or edits, or to none.
// Until the windows are built it is an empty component that only knows its group.
class Widget : public gui::Component
{
public:
    Widget();
    explicit Widget(const GroupPtr& group);
    ~Widget() override;

    // Null for a window bound to no group.
    const GroupPtr& GetGroup() const { return m_group; }

private:
    GroupPtr m_group;
};

using WidgetPtr = util::SharedPtr<Widget>;
using WidgetList = std::vector<WidgetPtr>;

} // namespace app
