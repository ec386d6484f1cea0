#pragma once

#include "app/widgets/MultiColorChooser.h"
#include "gui/Forward.h"
#include "util/Pointee.h"
#include "util/Singleton.h"
#include "util/String.h"

#include <functional>
#include <unordered_map>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A window's body made for the widget's group, which may be null; null for no body.
using WidgetBodyMaker = std::function<gui::ComponentPtr(const GroupPtr&)>;
using GrouplessMaker = std::function<gui::ComponentPtr()>;

// The registry that builds a window's body by widget identifier (exact, case-sensitive) and
// holds the window flags of each. The bodies come with the windows that own them; until then
// it holds what is registered.
class WidgetFactory : public util::Pointee, public util::Singleton<WidgetFactory>
{
public:
    WidgetFactory();
    ~WidgetFactory() override;

    // An identifier is registered once (a code assertion).
    void RegisterMaker(const util::String& id, const WidgetBodyMaker& maker, int flags);
    // The maker never sees the widget's group.
    void RegisterGrouplessMaker(const util::String& id, const GrouplessMaker& maker, int flags);
    bool HasMaker(const util::String& id) const;
    // 0 for an identifier without a maker.
    int GetFlags(const util::String& id) const;
    // An unknown identifier, or a maker that throws, gives a label of the error text in place
    // of the body; a maker's failure is logged.
    gui::ComponentPtr MakeBody(const util::String& id, const GroupPtr& group) const;

private:
    struct Entry
    {
        WidgetBodyMaker maker;
        int flags;
    };
    std::unordered_map<util::String, Entry> m_makers;
};

} // namespace app
