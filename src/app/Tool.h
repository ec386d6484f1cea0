#pragma once

#include "util/Pointee.h"

namespace app
{

struct DrawInfo;

// A tool of the tool switcher. Until the tools are built it can only be cancelled, which
// aborts what it is doing; a tool doing nothing ignores it.
class Tool : public util::Pointee
{
public:
    ~Tool() override = default;

    virtual void Cancel() {}
    // The tool's overlay over the scene, in world coordinates; none by default.
    virtual void Draw(const DrawInfo&) {}
};

using ToolPtr = util::SharedPtr<Tool>;

} // namespace app
