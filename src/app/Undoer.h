#pragma once

#include "app/Action.h"
#include "app/Snapshot.h"
#include "util/Singleton.h"
#include "util/String.h"

namespace app
{

// The undo service. Until it keeps undo and redo stacks it notes the name of every step
// recorded, in order.
class Undoer : public util::Pointee, public util::Singleton<Undoer>
{
public:
    // An edit made directly on the scene, with the snapshot taken before it and the language
    // key that names the step.
    void PushSnapshot(const SnapshotPtr& /*before*/, const util::String& key)
    {
        m_pushedKeys.push_back(key);
    }

    // An edit that is an object of its own: it runs here, and is recorded once it ran.
    void Do(const ActionPtr& action)
    {
        action->Do();
        m_pushedKeys.push_back(action->GetName());
    }

    const util::StringList& GetPushedKeys() const { return m_pushedKeys; }

private:
    util::StringList m_pushedKeys;
};

} // namespace app
