#pragma once

#include "util/Pointee.h"

namespace app
{

// The state of the whole scene, taken before an edit so that the edit can be undone. It holds
// nothing until scenes can be written and restored.
class Snapshot : public util::Pointee
{
public:
    Snapshot() = default;
};

using SnapshotPtr = util::SharedPtr<Snapshot>;

} // namespace app
