#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Pulls a shape along with the pointer while the simulation runs. Until its editing is built it
// only names itself.
class DragTool : public Tool
{
public:
    util::String GetName() const override { return "drag"; }
    bool AllowsSelect() const override { return false; }
};

using DragToolPtr = util::SharedPtr<DragTool>;

} // namespace app
