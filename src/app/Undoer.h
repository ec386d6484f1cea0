#pragma once

#include "app/Snapshot.h"
#include "util/Singleton.h"
#include "util/String.h"

namespace app
{

// The undo service. Until it keeps undo and redo stacks it notes the name of every step
// pushed, in order.
class Undoer : public util::Pointee, public util::Singleton<Undoer>
{
public:
    // An edit made directly on the scene, with the snapshot taken before it and the language
    // key that names the step.
    void PushSnapshot(const SnapshotPtr& /*before*/, const util::String& key)
    {
        m_pushedKeys.push_back(key);
    }

    const util::StringList& GetPushedKeys() const { return m_pushedKeys; }

private:
    util::StringList m_pushedKeys;
};

} // namespace app
