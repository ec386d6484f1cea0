#pragma once

#include "app/widgets/MultiColorChooser.h"
#include "gui/Forward.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Pointee.h"
#include "util/Singleton.h"
#include "util/String.h"

#include <boost/function.hpp>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A window's body made for the widget's group, which may be null; null for no body.
using WidgetBodyMaker = boost::function<gui::ComponentPtr(GroupPtr)>;
using GrouplessMaker = boost::function<gui::ComponentPtr()>;

// The registry that builds a window's body by widget ID (exact, case-sensitive) and holds the
// window flags of each. Made on first use with every built-in body registered.
class WidgetFactory : public util::Pointee, public util::Singleton<WidgetFactory>
{
public:
    WidgetFactory();
    ~WidgetFactory() override;

    // An ID is registered once (a code assertion).
    void RegisterMaker(const util::String& id, const WidgetBodyMaker& maker, int flags);
    // The maker never sees the widget's group.
    void RegisterGrouplessMaker(const util::String& id, const GrouplessMaker& maker, int flags);
    bool HasMaker(const util::String& id) const;
    // 0 for an ID without an entry.
    int GetFlags(const util::String& id) const;
    // Null, silently, for an ID without a maker; a maker's exception reaches the caller.
    gui::ComponentPtr MakeBody(const util::String& id, const GroupPtr& group) const;

private:
    template <class ValueT>
    struct ByID : util::HashMap_Closed<util::String, ValueT, util::DefaultHasher>
    {
        bool Contains(const util::String& id) const { return this->find(id) != this->end(); }
    };

    ByID<WidgetBodyMaker> m_makers;
    ByID<int> m_windowFlags;
};

} // namespace app
