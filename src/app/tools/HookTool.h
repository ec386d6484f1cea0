#pragma once

#include "app/tools/Tool.h"

namespace app
{

class TracerEntity;

// Places a hook entity of the given type on the shape under a click.
template <class HookType> class HookTool : public Tool
{
};

// Hooks a pen to the shape under a click. Until its placement is built it only names itself.
class TracerTool : public HookTool<TracerEntity>
{
public:
    util::String GetName() const override { return "tool_tracer"; }
};

using TracerToolPtr = util::SharedPtr<TracerTool>;

} // namespace app
